#pragma once

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace graphics {

/*
 * A font by name and point size, as interface descriptions and code name them ("Avenir-Medium", 17).
 * A name is a family, optionally followed by "-" and a style ("Medium", "Heavy", "BoldItalic"...); the
 * style becomes weight and slant; the family is replaced by this platform's substitute where it has one
 * (Avenir → Lato, from Debian's fonts-lato) and goes to fontconfig through Pango. An unknown family falls
 * back to fontconfig's default: a font never fails to resolve.
 */
class Font {
public:
    Font(std::string name, double pointSize);
    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);

    const std::string& name() const { return name_; }
    double pointSize() const { return pointSize_; }
    Font withSize(double pointSize) const { return Font(name_, pointSize); }

    // What fontconfig picked for this font: family, face name ("Medium") and weight (100...1000).
    struct Face {
        std::string family;
        std::string style;
        int weight = 400;
    };
    Face resolve() const;
    // Height of a line in points.
    double lineHeight() const;

    // Pango's description of the font (family, weight, slant, absolute size in points).
    std::shared_ptr<PangoFontDescription> description() const;

    friend bool operator==(const Font& a, const Font& b)
    {
        return a.name_ == b.name_ && a.pointSize_ == b.pointSize_;
    }

private:
    std::string name_;
    double pointSize_;
};

} // namespace graphics
