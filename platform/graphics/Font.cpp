#include "platform/graphics/Font.h"

#include <pango/pangocairo.h>

#include <array>
#include <cctype>
#include <string_view>

namespace graphics {

namespace {

constexpr const char* systemFamily = "system-ui";

// Families the interface descriptions name, and what this platform draws them with.
struct Substitute {
    std::string_view family;
    std::string_view with;
};
// Both the named family and the generic system family map to the same installed family.
constexpr std::array<Substitute, 2> substitutes{{
    {"Avenir", "Lato"},
    {systemFamily, "Lato"},
}};

// The match is exact and case-sensitive; any family not in the table is returned unchanged.
std::string substituteFamily(const std::string& family)
{
    for (const Substitute& substitute : substitutes) {
        if (family == substitute.family) {
            return std::string(substitute.with);
        }
    }
    return family;
}

struct StyleWord {
    std::string_view word;
    PangoWeight weight;
};

// Longer words first, so that "SemiBold" is not read as "Bold".
constexpr std::array<StyleWord, 14> styleWords{{
    {"UltraLight", PANGO_WEIGHT_ULTRALIGHT},
    {"ExtraLight", PANGO_WEIGHT_ULTRALIGHT},
    {"SemiBold", PANGO_WEIGHT_SEMIBOLD},
    {"DemiBold", PANGO_WEIGHT_SEMIBOLD},
    {"ExtraBold", PANGO_WEIGHT_ULTRABOLD},
    {"Regular", PANGO_WEIGHT_NORMAL},
    {"Medium", PANGO_WEIGHT_MEDIUM},
    {"Light", PANGO_WEIGHT_LIGHT},
    {"Heavy", PANGO_WEIGHT_ULTRABOLD},
    {"Black", PANGO_WEIGHT_HEAVY},
    {"Roman", PANGO_WEIGHT_NORMAL},
    {"Thin", PANGO_WEIGHT_THIN},
    {"Bold", PANGO_WEIGHT_BOLD},
    {"Book", PANGO_WEIGHT_BOOK},
}};

// Compares ASCII letters without regard to case. Each char is cast to unsigned char because
// std::tolower is undefined for negative values other than EOF.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

struct ParsedName {
    std::string family;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
};

// "Family-Style": the style part is read only when it is made of known style words.
ParsedName parseName(const std::string& name)
{
    // `parsed` is the fallback result: the whole name is the family at normal weight and slant. An
    // empty name becomes the system family.
    ParsedName parsed{name.empty() ? systemFamily : name};
    // rfind splits at the last dash, so "system-ui-Bold" gives the family "system-ui" and the
    // style "Bold".
    const auto dash = name.rfind('-');
    // A name with no dash, a leading dash or a trailing dash has no style part, so the whole name
    // is kept as the family.
    if (dash == std::string::npos || dash == 0 || dash + 1 == name.size()) {
        return parsed;
    }
    std::string_view rest = std::string_view(name).substr(dash + 1);
    ParsedName styled{name.substr(0, dash)};
    // Style words are consumed one after another, so "BoldItalic" sets the bold weight and then
    // the italic slant. When several weight words appear, the last one wins.
    while (!rest.empty()) {
        if (startsWithIgnoringCase(rest, "Italic") || startsWithIgnoringCase(rest, "Oblique")) {
            styled.style = PANGO_STYLE_ITALIC;
            // Skips the 6 letters of "Italic" or the 7 of "Oblique", whichever one matched.
            rest.remove_prefix(startsWithIgnoringCase(rest, "Italic") ? 6 : 7);
            continue;
        }
        bool known = false;
        for (const StyleWord& word : styleWords) {
            if (startsWithIgnoringCase(rest, word.word)) {
                styled.weight = word.weight;
                rest.remove_prefix(word.word.size());
                known = true;
                break;
            }
        }
        // Any piece that is not a style word means the dash was part of the family itself (for
        // example "Open-Sans"), so the whole name is used unchanged.
        if (!known) {
            return parsed;
        }
    }
    return styled;
}

} // namespace

Font::Font(std::string name, double pointSize) : name_(std::move(name)), pointSize_(pointSize) {}

Font Font::systemFont(double pointSize)
{
    return Font(systemFamily, pointSize);
}

Font Font::boldSystemFont(double pointSize)
{
    // Appends "-Bold" so that parseName gives the system family at bold weight.
    return Font(std::string(systemFamily) + "-Bold", pointSize);
}

std::shared_ptr<PangoFontDescription> Font::description() const
{
    const ParsedName parsed = parseName(name_);
    // The returned shared_ptr owns the description and frees it with pango_font_description_free
    // when its last copy goes.
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, substituteFamily(parsed.family).c_str());
    pango_font_description_set_weight(description, parsed.weight);
    pango_font_description_set_style(description, parsed.style);
    // A negative point size is clamped to 0. The size is set as an absolute size in Pango units,
    // so it is not converted through a resolution.
    pango_font_description_set_absolute_size(description, std::max(pointSize_, 0.0) * PANGO_SCALE);
    return {description, pango_font_description_free};
}

// When the map cannot load a font, the default Face is returned: empty family and style, weight
// 400.
Font::Face Font::resolve() const
{
    auto description = this->description();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    Face face;
    if (PangoFont* font = pango_font_map_load_font(map, context, description.get())) {
        PangoFontDescription* actual = pango_font_describe(font);
        face.weight = pango_font_description_get_weight(actual);
        pango_font_description_free(actual);
        if (PangoFontFace* fontFace = pango_font_get_face(font)) {
            // The face name and family name are copied into std::string before the font is
            // released by g_object_unref below.
            face.style = pango_font_face_get_face_name(fontFace);
            face.family = pango_font_family_get_name(pango_font_face_get_family(fontFace));
        }
        g_object_unref(font);
    }
    g_object_unref(context);
    return face;
}

double Font::lineHeight() const
{
    auto description = this->description();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    // A null language asks for metrics with no language given.
    PangoFontMetrics* metrics = pango_context_get_metrics(context, description.get(), nullptr);
    // The line height is ascent plus descent, converted from Pango units back to points.
    const double height = double(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
                          PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    g_object_unref(context);
    return height;
}

} // namespace graphics

#if defined(__SANITIZE_ADDRESS__)
// Pango keeps fontconfig patterns in caches that live until exit and are not freed then; the leak
// checker of sanitizer builds would report them at every exit of every program that draws text.
extern "C" const char* __lsan_default_suppressions()
{
    // The suppression matches leak reports that come from within the fontconfig library.
    return "leak:libfontconfig.so\n";
}
#endif
