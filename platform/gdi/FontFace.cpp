// Font realisation and text through Pango. Each thread gets its own font
// map and context (Pango's are not shared across threads), so two devices
// in one process do not meet here. Text is antialiased; metrics are hinted
// to whole pixels so every measurement is an integer, as GDI's are.
#include "FontFace.h"
#include "DefaultFont.h"

#include <cairo.h>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <map>
#include <memory>
#include <mutex>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <string>
#include <unordered_set>

namespace Gdi {

namespace {

    // UTF-8 for Pango, with the byte offset of every UTF-16 unit (and one past
    // the end). Control characters other than tab have no glyph in GDI's
    // output; they become zero-width spaces so offsets stay aligned.
    struct Utf8Text {
        std::string bytes;
        std::vector<int> offsets;
    };

    Utf8Text utf8_with_offsets(std::u16string_view text)
    {
        Utf8Text out;
        out.bytes.reserve(text.size());
        out.offsets.resize(text.size() + 1);
        auto put = [&](char32_t c) {
            if (c < 0x80) {
                out.bytes += static_cast<char>(c);
            } else if (c < 0x800) {
                out.bytes += static_cast<char>(0xC0 | (c >> 6));
                out.bytes += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out.bytes += static_cast<char>(0xE0 | (c >> 12));
                out.bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out.bytes += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out.bytes += static_cast<char>(0xF0 | (c >> 18));
                out.bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out.bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out.bytes += static_cast<char>(0x80 | (c & 0x3F));
            }
        };
        for (size_t i = 0; i < text.size(); ++i) {
            out.offsets[i] = static_cast<int>(out.bytes.size());
            char32_t c = text[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
                && text[i + 1] < 0xE000) {
                put(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                ++i;
                out.offsets[i] = out.offsets[i - 1];
                continue;
            }
            if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;
            else if ((c < 0x20 && c != '\t') || c == 0x7F)
                c = 0x200B;
            put(c);
        }
        out.offsets[text.size()] = static_cast<int>(out.bytes.size());
        return out;
    }

    std::string to_utf8_plain(std::u16string_view text)
    {
        return utf8_with_offsets(text).bytes;
    }

    std::string lowercase(std::string s)
    {
        for (auto& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    struct FaceKey {
        std::string family;
        int em_64ths;
        int weight;
        bool italic;
        bool underline;
        bool strike_out;
        auto operator<=>(FaceKey const&) const = default;
    };

    struct StyleKey {
        std::string family;
        int weight;
        bool italic;
        auto operator<=>(StyleKey const&) const = default;
    };

    class ThreadFonts {
    public:
        ThreadFonts()
        {
            // Setting up a font map reads fontconfig's shared state; threads
            // take turns at it (it happens once per thread).
            static std::mutex setup_lock;
            std::lock_guard guard(setup_lock);
            keep_host_configuration_unread();
            m_map = pango_cairo_font_map_new();
            pin_fonts();
            m_context = pango_font_map_create_context(m_map);
            // Paragraphs run left to right, as GDI lays out text without
            // DT_RTLREADING; right-to-left runs are reordered inside them.
            pango_context_set_base_dir(m_context, PANGO_DIRECTION_LTR);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
            pango_cairo_context_set_font_options(m_context, options);
            cairo_font_options_destroy(options);
            pango_context_set_language(m_context, pango_language_from_string("en-us"));

            PangoFontFamily** families = nullptr;
            int count = 0;
            pango_font_map_list_families(m_map, &families, &count);
            // Pango lists the generic aliases too; they are no face of the
            // device's and would pick a font by the host's rules.
            static std::unordered_set<std::string> const generic = { "sans", "sans-serif", "serif",
                "monospace", "system-ui", "cursive", "fantasy", "emoji", "math" };
            for (int i = 0; i < count; ++i) {
                std::string name = lowercase(pango_font_family_get_name(families[i]));
                if (!generic.contains(name))
                    m_families.insert(std::move(name));
            }
            g_free(families);
        }

        ~ThreadFonts()
        {
            m_faces.clear();
            if (m_primary_charset)
                FcCharSetDestroy(m_primary_charset);
            g_object_unref(m_context);
            g_object_unref(m_map);
        }

        PangoContext* context() const { return m_context; }

        // Pango starts fontconfig, which on its own reads the host's
        // configuration files and font cache. An empty configuration made
        // current first leaves nothing for it to read; every font map gets
        // its own configuration below.
        static void keep_host_configuration_unread()
        {
            static bool done = false;
            if (done)
                return;
            done = true;
            FcConfig* empty = FcConfigCreate();
            FcConfigSetCurrent(empty);
            FcConfigDestroy(empty);
        }

        // Only the device's font files, with no host configuration; if none of
        // them can be read, the host's fonts are better than none. The
        // fallback faces are read when a text first needs them: most
        // screens never do, and reading them is most of the set-up's time.
        void pin_fonts()
        {
            if (!PANGO_IS_FC_FONT_MAP(m_map))
                return;
            FcConfig* config = primary_config();
            if (!config)
                return;
            FcFontSet* added = FcConfigGetFonts(config, FcSetApplication);
            m_primary_charset = FcCharSetCreate();
            for (int i = 0; added && i < added->nfont; ++i) {
                FcCharSet* charset = nullptr;
                if (FcPatternGetCharSet(added->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch)
                    FcCharSetMerge(m_primary_charset, charset, nullptr);
            }
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_map), config);
            FcConfigDestroy(config);
        }

        static FcConfig* primary_config()
        {
            FcConfig* config = FcConfigCreate();
            bool any = false;
            for (char const* file : default_font_files())
                any |= FcConfigAppFontAddFile(config, reinterpret_cast<FcChar8 const*>(file)) == FcTrue;
            if (any)
                return config;
            FcConfigDestroy(config);
            return nullptr;
        }

    public:
        // Makes sure every character of the text can be drawn with the
        // faces loaded, loading the fallback faces on the first text that
        // has a character the device's own face lacks.
        void cover(std::u16string_view text)
        {
            if (m_fallbacks_loaded || !m_primary_charset)
                return;
            for (size_t i = 0; i < text.size(); ++i) {
                char32_t c = text[i];
                if (c < 0x80)
                    continue;
                if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
                    && text[i + 1] < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                    ++i;
                }
                if (!FcCharSetHasChar(m_primary_charset, c)) {
                    load_fallbacks();
                    return;
                }
            }
        }

    private:
        void load_fallbacks()
        {
            m_fallbacks_loaded = true;
            FcConfig* config = primary_config();
            if (!config)
                return;
            FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
            for (auto const& face : fallback_font_faces()) {
                auto const* file = reinterpret_cast<FcChar8 const*>(face.file);
                if (face.index < 0) {
                    FcConfigAppFontAddFile(config, file);
                    continue;
                }
                int count = 0;
                FcPattern* pattern = FcFreeTypeQuery(file, face.index, nullptr, &count);
                if (pattern && !(set && FcFontSetAdd(set, pattern)))
                    FcPatternDestroy(pattern);
            }
            // Pango drops its fonts and shapes every layout again with the
            // new faces; the faces' metrics stay those of the device's face.
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_map), config);
            FcConfigDestroy(config);
        }

    public:
        FontFace const& realize(FontRequest const& request)
        {
            std::string family = to_utf8_plain(request.face);
            if (family.empty() || !m_families.contains(lowercase(family)))
                family = default_font_family();
            int weight = request.weight <= 0 ? 400 : std::clamp(request.weight, 100, 1000);
            StyleKey style { family, weight, request.italic };

            double em = request.height < 0 ? -double(request.height) : request.height / cell_per_em(style);
            // Far beyond any screen; keeps a wild height from costing seconds.
            em = std::clamp(em, 1.0, 2048.0);
            FaceKey key { family, static_cast<int>(std::lround(em * 64)), weight, request.italic,
                request.underline, request.strike_out };
            auto it = m_faces.find(key);
            if (it != m_faces.end())
                return *it->second;

            PangoFontDescription* description = describe(style, key.em_64ths / 64.0);
            FontMetrics metrics = measure_metrics(description, request, weight, key.em_64ths / 64.0);
            std::u16string family16(family.begin(), family.end());
            auto face = std::make_unique<FontFace>(description, metrics, family16);
            return *m_faces.emplace(key, std::move(face)).first->second;
        }

    private:
        static PangoFontDescription* describe(StyleKey const& style, double em)
        {
            PangoFontDescription* d = pango_font_description_new();
            pango_font_description_set_family(d, style.family.c_str());
            pango_font_description_set_weight(d, static_cast<PangoWeight>(style.weight));
            pango_font_description_set_style(d, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
            pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
            return d;
        }

        // The cell height (ascent + descent) per pixel of em height, which turns
        // a positive lfHeight (a cell height) into the size Pango takes.
        double cell_per_em(StyleKey const& style)
        {
            auto it = m_cell_ratio.find(style);
            if (it != m_cell_ratio.end())
                return it->second;
            constexpr double reference_em = 1024;
            PangoFontDescription* d = describe(style, reference_em);
            PangoFont* font = pango_context_load_font(m_context, d);
            double ratio = 1.0;
            if (font) {
                // The face's own extents rounded up to whole pixels, the
                // ascent and descent Pango's hinted metrics report: asking for
                // the full metrics would also lay out a sample sentence at
                // this huge size just for a width.
                hb_font_extents_t extents {};
                hb_font_get_h_extents(pango_font_get_hb_font(font), &extents);
                double cell = (PANGO_UNITS_CEIL(extents.ascender) + PANGO_UNITS_CEIL(-extents.descender))
                    / double(PANGO_SCALE);
                if (cell > 0)
                    ratio = cell / reference_em;
                g_object_unref(font);
            }
            pango_font_description_free(d);
            m_cell_ratio.emplace(style, ratio);
            return ratio;
        }

        FontMetrics measure_metrics(
            PangoFontDescription* description, FontRequest const& request, int weight, double em)
        {
            FontMetrics metrics;
            PangoFont* font = pango_context_load_font(m_context, description);
            if (font) {
                // In the context's language, so the metrics' sample text is
                // shaped with the fonts this context already asked for
                // instead of a fallback set of its own.
                PangoFontMetrics* m = pango_font_get_metrics(font, pango_context_get_language(m_context));
                metrics.ascent
                    = static_cast<int>(std::lround(pango_font_metrics_get_ascent(m) / double(PANGO_SCALE)));
                metrics.descent
                    = static_cast<int>(std::lround(pango_font_metrics_get_descent(m) / double(PANGO_SCALE)));
                metrics.average_char_width = static_cast<int>(
                    std::lround(pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE)));
                pango_font_metrics_unref(m);
                g_object_unref(font);
            }
            // A cell height asked for is the cell height delivered; rounding
            // ascent and descent apart must not make it a pixel off.
            if (request.height > 0)
                metrics.descent = request.height - metrics.ascent;
            metrics.height = metrics.ascent + metrics.descent;
            metrics.internal_leading = std::max(0, metrics.height - static_cast<int>(std::lround(em)));
            metrics.weight = weight;
            metrics.italic = request.italic;
            metrics.underline = request.underline;
            metrics.strike_out = request.strike_out;
            FontFace probe(pango_font_description_copy(description), metrics, {});
            metrics.max_char_width
                = std::max({ probe.measure(u"W"), probe.measure(u"M"), probe.measure(u"@") });
            return metrics;
        }

        PangoFontMap* m_map { nullptr };
        PangoContext* m_context { nullptr };
        FcCharSet* m_primary_charset { nullptr };
        bool m_fallbacks_loaded { false };
        std::unordered_set<std::string> m_families;
        std::map<StyleKey, double> m_cell_ratio;
        std::map<FaceKey, std::unique_ptr<FontFace>> m_faces;
    };

    ThreadFonts& thread_fonts()
    {
        thread_local ThreadFonts fonts;
        return fonts;
    }

    struct LayoutDeleter {
        void operator()(PangoLayout* layout) const { g_object_unref(layout); }
    };
    using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

    LayoutPtr make_layout(PangoFontDescription const* description, FontMetrics const& metrics,
        Utf8Text const& text, std::span<UnderlineRange const> underlines)
    {
        LayoutPtr layout(pango_layout_new(thread_fonts().context()));
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
        pango_layout_set_auto_dir(layout.get(), FALSE);
        pango_layout_set_font_description(layout.get(), description);
        pango_layout_set_text(layout.get(), text.bytes.data(), static_cast<int>(text.bytes.size()));
        if (metrics.underline || metrics.strike_out || !underlines.empty()) {
            PangoAttrList* attrs = pango_attr_list_new();
            if (metrics.underline)
                pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (metrics.strike_out)
                pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
            int units = static_cast<int>(text.offsets.size()) - 1;
            for (auto const& u : underlines) {
                if (u.start < 0 || u.end > units || u.start >= u.end)
                    continue;
                PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
                a->start_index = text.offsets[u.start];
                a->end_index = text.offsets[u.end];
                pango_attr_list_insert(attrs, a);
            }
            pango_layout_set_attributes(layout.get(), attrs);
            pango_attr_list_unref(attrs);
        }
        return layout;
    }

}

FontFace::FontFace(PangoFontDescription* description, FontMetrics metrics, std::u16string family)
    : m_description(description)
    , m_metrics(metrics)
    , m_family(std::move(family))
{
}

FontFace::~FontFace()
{
    for (auto& entry : m_layouts)
        g_object_unref(entry.layout);
    pango_font_description_free(m_description);
}

FontFace::CachedLayout const& FontFace::layout_for(
    std::u16string_view text, std::span<UnderlineRange const> underlines) const
{
    auto same_underlines = [&](std::vector<UnderlineRange> const& u) {
        return u.size() == underlines.size()
            && std::equal(u.begin(), u.end(), underlines.begin(),
                [](auto const& a, auto const& b) { return a.start == b.start && a.end == b.end; });
    };
    for (auto it = m_layouts.begin(); it != m_layouts.end(); ++it) {
        if (it->text == text && same_underlines(it->underlines)) {
            m_layouts.splice(m_layouts.begin(), m_layouts, it);
            return m_layouts.front();
        }
    }
    constexpr size_t capacity = 48;
    if (m_layouts.size() >= capacity) {
        g_object_unref(m_layouts.back().layout);
        m_layouts.pop_back();
    }
    thread_fonts().cover(text);
    Utf8Text utf8 = utf8_with_offsets(text);
    CachedLayout entry;
    entry.text = std::u16string(text);
    entry.underlines.assign(underlines.begin(), underlines.end());
    entry.layout = make_layout(m_description, m_metrics, utf8, underlines).release();
    entry.offsets = std::move(utf8.offsets);
    m_layouts.push_front(std::move(entry));
    return m_layouts.front();
}

int FontFace::measure(std::u16string_view text) const
{
    if (text.empty())
        return 0;
    PangoRectangle logical;
    pango_layout_get_extents(layout_for(text, {}).layout, nullptr, &logical);
    return PANGO_PIXELS(logical.width);
}

std::vector<int> FontFace::extents(std::u16string_view text) const
{
    std::vector<int> out(text.size());
    if (text.empty())
        return out;
    auto const& entry = layout_for(text, {});
    // The advance of every cluster by the byte it starts at: summed in
    // reading order, a right-to-left run counts its characters from its
    // first, not from the left edge where it is drawn.
    int bytes = entry.offsets.back();
    std::vector<int> advance(static_cast<size_t>(bytes) + 1, 0);
    PangoLayoutIter* iter = pango_layout_get_iter(entry.layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
        int index = pango_layout_iter_get_index(iter);
        if (index >= 0 && index <= bytes)
            advance[static_cast<size_t>(index)] += logical.width;
    } while (pango_layout_iter_next_cluster(iter));
    pango_layout_iter_free(iter);
    int running = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        for (int b = entry.offsets[i]; b < entry.offsets[i + 1]; ++b)
            running += advance[static_cast<size_t>(b)];
        out[i] = PANGO_PIXELS(running);
    }
    return out;
}

int FontFace::missing_glyphs(std::u16string_view text) const
{
    if (text.empty())
        return 0;
    return pango_layout_get_unknown_glyphs_count(layout_for(text, {}).layout);
}

std::vector<bool> FontFace::line_breaks(std::u16string_view text) const
{
    std::vector<bool> out(text.size(), false);
    if (text.empty())
        return out;
    auto const& entry = layout_for(text, {});
    int count = 0;
    PangoLogAttr const* attrs = pango_layout_get_log_attrs_readonly(entry.layout, &count);
    // One attribute per character (a surrogate pair is one), plus the end.
    int character = 0;
    for (size_t i = 0; i < text.size() && character < count; ++i) {
        out[i] = attrs[character].is_line_break;
        if (i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00
            && text[i + 1] < 0xE000)
            ++i;
        ++character;
    }
    return out;
}

void FontFace::draw(
    cairo_t* cr, int x, int top, std::u16string_view text, std::span<UnderlineRange const> underlines) const
{
    if (text.empty())
        return;
    auto const& entry = layout_for(text, underlines);
    cairo_move_to(cr, x, top + m_metrics.ascent);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(entry.layout, 0));
    cairo_new_path(cr);
}

FontFace const& realize_font(FontRequest const& request)
{
    return thread_fonts().realize(request);
}

FontFace const& realize_font(Font const& font)
{
    return realize_font(font.request());
}

}
