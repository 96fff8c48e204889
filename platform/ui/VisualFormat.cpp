/*
 * Parses a visual format string in one left-to-right pass over a cursor, making one constraint for
 * each edge relation and one for each explicit size. Parser keeps the position, the orientation,
 * the constraints made so far and the first error. Each helper that fails stores its message in
 * error_ and returns an empty value, and parse then returns that error at once. An edge constraint
 * ties the first item's attribute to the second's plus a constant. A trailing edge uses the
 * negated spacing, so "[a]-|" gives a.trailing = superview.trailing - 20.
 */
#include "platform/ui/VisualFormat.h"

#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"

#include <cctype>
#include <optional>

namespace ui {

namespace {

// Used only when a connection is a bare "-": 8 between two views, 20 between a view and "|".
constexpr double standardSiblingSpacing = 8;
constexpr double standardSuperviewSpacing = 20;

using Constraints = std::vector<std::shared_ptr<Constraint>>;

// Holds references to the format and the view map, so it must not outlive them; each parser runs
// parse once.
class Parser {
public:
    Parser(const std::string& format, const std::map<std::string, std::shared_ptr<View>>& views)
        : text_(format), views_(views)
    {
    }

    // Worked example: "|-[a]-12-[b]" gives a.leading = superview.leading + 20 and b.leading =
    // a.trailing + 12. With no closing "|", b's trailing edge stays free.
    foundation::Result<Constraints> parse()
    {
        if (text_.empty()) {
            return fail("the format is empty");
        }
        // An "H" or "V" without ":" is left in place and then fails below as "expected \"[\"".
        if (peek('H') || peek('V')) {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == ':') {
                horizontal_ = text_[pos_] == 'H';
                pos_ += 2;
            }
        }
        bool leadingEdge = false;
        std::optional<double> pending;
        if (accept('|')) {
            leadingEdge = true;
            auto spacing = connection(standardSuperviewSpacing);
            if (!spacing) {
                return *error_;
            }
            pending = *spacing;
        }
        std::shared_ptr<View> previous;
        for (;;) {
            if (!peek('[')) {
                return fail(previous ? "expected \"[\" or \"|\"" : "expected \"[\"");
            }
            auto view = viewSpec();
            if (!view) {
                return *error_;
            }
            // pending is always set when read. For the first view it comes from the leading "|";
            // otherwise it comes from the connection after the previous view. A first view without
            // a leading "|" gets no edge constraint.
            if (!previous && leadingEdge) {
                auto superview = superviewOf(view);
                if (!superview) {
                    return *error_;
                }
                add(view, leadingAttribute(), superview, leadingAttribute(), *pending);
            } else if (previous) {
                add(view, leadingAttribute(), previous, trailingAttribute(), *pending);
            }
            previous = view;
            if (atEnd()) {
                break;
            }
            // Looks past the connection because a bare "-" means 20 before "|" and 8 before the
            // next view.
            const double standard =
                peekAfterConnection('|') ? standardSuperviewSpacing : standardSiblingSpacing;
            auto spacing = connection(standard);
            if (!spacing) {
                return *error_;
            }
            pending = *spacing;
            // A connection not followed by "|" must be followed by "[", which the next turn of the
            // loop checks, so "[a]x" fails there.
            if (accept('|')) {
                auto superview = superviewOf(previous);
                if (!superview) {
                    return *error_;
                }
                add(previous, trailingAttribute(), superview, trailingAttribute(), -*pending);
                // Checked only after the closing "|". A format that ends right after a view breaks
                // out earlier.
                if (!atEnd()) {
                    return fail("nothing may follow the closing \"|\"");
                }
                break;
            }
        }
        return constraints_;
    }

private:
    LayoutAttribute leadingAttribute() const
    {
        return horizontal_ ? LayoutAttribute::leading : LayoutAttribute::top;
    }
    LayoutAttribute trailingAttribute() const
    {
        return horizontal_ ? LayoutAttribute::trailing : LayoutAttribute::bottom;
    }
    LayoutAttribute sizeAttribute() const
    {
        return horizontal_ ? LayoutAttribute::width : LayoutAttribute::height;
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool accept(char c)
    {
        if (peek(c)) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Whether the connection starting here ends at the superview's edge.
    bool peekAfterConnection(char c) const
    {
        // Scans the shapes that connection accepts without moving pos_. A malformed spacing only
        // picks a standard here; connection then reports the error.
        std::size_t p = pos_;
        if (p < text_.size() && text_[p] == '-') {
            ++p;
            while (p < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[p])) || text_[p] == '.')) {
                ++p;
            }
            if (p < text_.size() && text_[p] == '-') {
                ++p;
            }
        }
        return p < text_.size() && text_[p] == c;
    }

    foundation::Error failure(const std::string& what) const
    {
        return foundation::Error{"cannot parse visual format \"" + text_ + "\" at position " +
                                 std::to_string(pos_) + ": " + what};
    }
    // Lets a message convert straight into a failed Result for the returns in parse.
    foundation::Result<Constraints> fail(const std::string& what) const { return failure(what); }

    // "" -> 0, "-" -> standard, "-N-" -> N.
    std::optional<double> connection(double standard)
    {
        if (!accept('-')) {
            return 0.0;
        }
        // Only a bracket or a bar right after "-" selects the standard spacing. A "-" at the end
        // of the text falls through to number and fails.
        if (peek('[') || peek('|')) {
            return standard;
        }
        auto value = number();
        if (!value) {
            error_ = failure("expected a number of points or \"[\" after \"-\"");
            return std::nullopt;
        }
        // "-12[" fails here.
        if (!accept('-')) {
            error_ = failure("expected \"-\" after the spacing");
            return std::nullopt;
        }
        return value;
    }

    std::optional<double> number()
    {
        // Takes the longest run of digits and dots and requires stod to use all of it, so "1.2.3"
        // is refused and no sign is ever read. On failure pos_ returns to the start, so the error
        // points at the number.
        const std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
            ++pos_;
        }
        if (start == pos_) {
            return std::nullopt;
        }
        try {
            std::size_t used = 0;
            const double value = std::stod(text_.substr(start, pos_ - start), &used);
            if (used != pos_ - start) {
                pos_ = start;
                return std::nullopt;
            }
            return value;
        } catch (const std::exception&) {
            pos_ = start;
            return std::nullopt;
        }
    }

    std::shared_ptr<View> viewSpec()
    {
        // parse has already peeked "[", so this always succeeds.
        accept('[');
        const std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
            ++pos_;
        }
        // A name starting with a digit is refused, so "[1a]" fails here.
        if (start == pos_ || std::isdigit(static_cast<unsigned char>(text_[start]))) {
            error_ = failure("expected a view name");
            return nullptr;
        }
        const std::string name = text_.substr(start, pos_ - start);
        auto it = views_.find(name);
        // A map entry holding null counts as missing. pos_ moves back so the error points at the
        // start of the name.
        if (it == views_.end() || !it->second) {
            pos_ = start;
            error_ = failure("no view is named \"" + name + "\"");
            return nullptr;
        }
        auto view = it->second;
        if (accept('(')) {
            // "(50)" and "(==50)" mean the same; a lone "=" is refused.
            if (accept('=')) {
                if (!accept('=')) {
                    error_ = failure("expected \"==\"");
                    return nullptr;
                }
            } else if (peek('<') || peek('>')) {
                error_ = failure("only equality is supported");
                return nullptr;
            }
            auto size = number();
            if (!size) {
                error_ = failure("expected a size in points");
                return nullptr;
            }
            if (!accept(')')) {
                error_ = failure(peek('@') ? "priorities are not supported" : "expected \")\"");
                return nullptr;
            }
            // Has no second item: the view's width or height equals the constant. It is added
            // before the view's edge constraints.
            constraints_.push_back(
                Constraint::create(view, sizeAttribute(), {}, LayoutAttribute::none, 1, *size));
        }
        if (!accept(']')) {
            error_ = failure("expected \"]\"");
            return nullptr;
        }
        return view;
    }

    std::shared_ptr<View> superviewOf(const std::shared_ptr<View>& view)
    {
        // Looked up on the first view for a leading "|" and on the last view for a trailing one.
        auto superview = view->superview();
        if (!superview) {
            error_ = failure("\"|\" needs a superview, and " + view->debugName() + " has none");
        }
        return superview;
    }

    void add(const std::shared_ptr<View>& first, LayoutAttribute a, const std::shared_ptr<View>& second,
             LayoutAttribute b, double constant)
    {
        constraints_.push_back(Constraint::create(first, a, second, b, 1, constant));
    }

    const std::string& text_;
    const std::map<std::string, std::shared_ptr<View>>& views_;
    std::size_t pos_ = 0;
    bool horizontal_ = true;
    Constraints constraints_;
    std::optional<foundation::Error> error_;
};

} // namespace

// The parser is a temporary, so the references it holds last exactly as long as this call.
foundation::Result<std::vector<std::shared_ptr<Constraint>>>
constraintsWithVisualFormat(const std::string& format,
                            const std::map<std::string, std::shared_ptr<View>>& views)
{
    return Parser(format, views).parse();
}

} // namespace ui
