#include "platform/graphics/Font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

namespace graphics {

namespace {

constexpr const char* systemFamily = "system-ui";

std::filesystem::path fontConfigurationFile()
{
    std::vector<std::filesystem::path> candidates;
    if (const char* resources = std::getenv("WP_RESOURCES_DIR"); resources && *resources) {
        candidates.emplace_back(std::filesystem::path(resources) / "fonts.conf");
    }
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(executable.parent_path() / "resources" / "fonts.conf");
        candidates.push_back(executable.parent_path().parent_path() / "resources" / "fonts.conf");
    }
    for (const auto& candidate : candidates) {
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return {};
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
    ParsedName parsed{name.empty() ? systemFamily : name};
    const auto dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == name.size()) {
        return parsed;
    }
    std::string_view rest = std::string_view(name).substr(dash + 1);
    ParsedName styled{name.substr(0, dash)};
    while (!rest.empty()) {
        if (startsWithIgnoringCase(rest, "Italic") || startsWithIgnoringCase(rest, "Oblique")) {
            styled.style = PANGO_STYLE_ITALIC;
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
        if (!known) {
            return parsed;
        }
    }
    return styled;
}

} // namespace

void ensureFontConfiguration()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FcInit();
        const auto file = fontConfigurationFile();
        if (!file.empty()) {
            FcConfigParseAndLoad(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue);
        }
    });
}

Font::Font(std::string name, double pointSize) : name_(std::move(name)), pointSize_(pointSize) {}

Font Font::systemFont(double pointSize)
{
    return Font(systemFamily, pointSize);
}

Font Font::boldSystemFont(double pointSize)
{
    return Font(std::string(systemFamily) + "-Bold", pointSize);
}

std::shared_ptr<PangoFontDescription> Font::description() const
{
    ensureFontConfiguration();
    const ParsedName parsed = parseName(name_);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, parsed.family.c_str());
    pango_font_description_set_weight(description, parsed.weight);
    pango_font_description_set_style(description, parsed.style);
    pango_font_description_set_absolute_size(description, std::max(pointSize_, 0.0) * PANGO_SCALE);
    return {description, pango_font_description_free};
}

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
    PangoFontMetrics* metrics = pango_context_get_metrics(context, description.get(), nullptr);
    const double height = double(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
                          PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    g_object_unref(context);
    return height;
}

} // namespace graphics
