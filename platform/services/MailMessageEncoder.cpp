/*
 * Turns a MailMessage into the text of an Internet mail message with CRLF line ends. First it
 * checks for recipients, plain addresses, a one-line UTF-8 subject and a UTF-8 body without NUL.
 * encode builds the headers, folding To with foldPlain and passing Subject through
 * encodeHeaderText. It then sends the body either as 7bit or as quoted-printable. localEnvelope
 * supplies the sender, the date and a message id built from the login name, the host name, the
 * clock and the process.
 */
#include "platform/services/MailMessageEncoder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace services {

namespace {

using foundation::Error;

constexpr std::size_t maxAddressLength = 254;
constexpr std::size_t foldWidth = 78;
constexpr std::size_t maxEncodedWordBytes = 36; // 48 base64 characters, 60 with the word's frame
constexpr std::size_t maxQuotedLine = 76;       // including the '=' of a soft break
constexpr std::size_t max7bitLine = 998;

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not valid UTF-8.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i)
{
    // ASCII returns at once. Otherwise the lead byte sets the length and the payload bits: 0xC3
    // 0xA9 gives length 2 and the value (0x03 << 6) | 0x29 = 0xE9.
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t value;
    if (byte < 0x80) {
        return 1;
    } else if ((byte & 0xe0) == 0xc0) {
        length = 2;
        value = byte & 0x1f;
    } else if ((byte & 0xf0) == 0xe0) {
        length = 3;
        value = byte & 0x0f;
    } else if ((byte & 0xf8) == 0xf0) {
        length = 4;
        value = byte & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3f);
    }
    // smallest is indexed by length. This rejects overlong forms such as 0xC0 0x80, whose value 0
    // is below 0x80. It also rejects values past U+10FFFF and surrogates.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return 0;
    }
    return length;
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto length = utf8SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAtext(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
        return true;
    }
    // The characters allowed besides letters and digits. The caller handles '.', while '@', quotes
    // and blanks are refused.
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

std::string base64(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each 3 input bytes become 4 characters. A final group of 1 or 2 bytes is padded with "==" or
    // "=": 2 bytes give 3 characters and one '='.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t chunk = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            chunk |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
    }
    return out;
}

// Splits text into lines at LF, CRLF or a lone CR.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // "a\r\nb\rc\n" gives "a", "b", "c" and a final empty entry. The push after the loop
            // adds whatever follows the last break, so text ending in a break always yields that
            // trailing empty entry.
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Folds a header of plain words at blanks so that lines stay near the recommended width.
std::string foldPlain(std::string_view name, std::string_view text)
{
    std::string out = std::string(name) + ":";
    std::size_t lineLength = out.size();
    std::size_t i = 0;
    while (i < text.size()) {
        // Each piece is a run of blanks followed by a word; folding happens before the blanks.
        std::size_t end = i;
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
            ++end;
        }
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') {
            ++end;
        }
        std::string_view piece = text.substr(i, end - i);
        if (i == 0) {
            out += ' ';
            ++lineLength;
        } else if (lineLength + piece.size() > foldWidth && lineLength > name.size() + 2) {
            out += "\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
        i = end;
    }
    return out + "\r\n";
}

std::string loginName()
{
    // The account name is used only if name@localhost passes validateAddress, so the From header
    // never carries characters the validator refuses; otherwise "user" is used.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name && *entry->pw_name) {
        std::string name = entry->pw_name;
        if (MailMessageEncoder::validateAddress(name + "@localhost")) {
            return name;
        }
    }
    return "user";
}

std::string hostName()
{
    char buffer[256] = {};
    // One byte is held back so the buffer stays terminated even when gethostname truncates a long
    // name.
    if (::gethostname(buffer, sizeof buffer - 1) == 0 && *buffer) {
        std::string host = buffer;
        // The host gets the same test: a name containing an underscore fails the domain check, and
        // "localhost" is used instead.
        if (MailMessageEncoder::validateAddress("user@" + host)) {
            return host;
        }
    }
    return "localhost";
}

} // namespace

foundation::Status MailMessageEncoder::validateAddress(std::string_view address)
{
    // Accepts only a dot-separated name and a host made of letter, digit and hyphen labels, with
    // no quoting, comments or bracketed forms.
    const auto refuse = [&](const std::string& why) {
        return Error{"not a plain e-mail address (" + why + "): '" + std::string(address) + "'"};
    };
    if (address.empty() || address.size() > maxAddressLength) {
        return refuse("length");
    }
    if (address.front() == '-') {
        return refuse("starts with '-'");
    }
    // Since '@' is not allowed in the name, an address with two of them fails the name check: for
    // "a@b@c" the name is "a@b".
    const auto at = address.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) {
        return refuse("needs a name and a domain around '@'");
    }
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) {
        return refuse("dots in the name");
    }
    for (const char c : local) {
        if (!isAtext(c) && c != '.') {
            return refuse("character not allowed in the name");
        }
    }
    std::size_t labelStart = 0;
    // Running to i == size lets the last label be checked like the others. So "a@b..c" fails on
    // the empty label, "a@-b.c" on the leading hyphen, and "a@b." on the empty final label.
    for (std::size_t i = 0; i <= domain.size(); ++i) {
        if (i == domain.size() || domain[i] == '.') {
            const auto label = domain.substr(labelStart, i - labelStart);
            if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
                return refuse("domain label");
            }
            labelStart = i + 1;
        } else if (!std::isalnum(static_cast<unsigned char>(domain[i])) && domain[i] != '-') {
            return refuse("character not allowed in the domain");
        }
    }
    return foundation::succeeded();
}

foundation::Status MailMessageEncoder::validate(const MailMessage& message)
{
    if (message.toRecipients.empty()) {
        return Error{"the message has no recipient"};
    }
    for (const auto& recipient : message.toRecipients) {
        if (auto valid = validateAddress(recipient); !valid) {
            return valid;
        }
    }
    for (const char c : message.subject) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return Error{"the subject contains a line break or control character"};
        }
    }
    if (!isValidUtf8(message.subject)) {
        return Error{"the subject is not UTF-8 text"};
    }
    if (!isValidUtf8(message.body)) {
        return Error{"the body is not UTF-8 text"};
    }
    // isValidUtf8 accepts NUL as a one-byte character, so NUL has to be checked on its own.
    if (message.body.find('\0') != std::string::npos) {
        return Error{"the body contains a NUL character"};
    }
    return foundation::succeeded();
}

std::string MailMessageEncoder::encodeHeaderText(std::string_view name, std::string_view utf8Text)
{
    // Text that a reader could take for an encoded word is encoded itself, so it reads back as given.
    const bool plain = isAscii(utf8Text) && utf8Text.find("=?") == std::string_view::npos;
    if (plain) {
        return foldPlain(name, utf8Text);
    }
    std::string out = std::string(name) + ":";
    std::size_t i = 0;
    while (i < utf8Text.size()) {
        // An encoded word holds whole characters only.
        std::size_t end = i;
        // Adds whole characters until the next one would push the word past 36 bytes, so a word
        // holds 12 three-byte characters at most. A byte that is not valid UTF-8 counts as 1, so
        // the loop always moves forward.
        while (end < utf8Text.size()) {
            const auto length = std::max<std::size_t>(1, utf8SequenceLength(utf8Text, end));
            if (end + length - i > maxEncodedWordBytes) {
                break;
            }
            end += length;
        }
        // Each further word goes on its own continuation line, which starts with the space in
        // front of "=?UTF-8?B?".
        if (i > 0) {
            out += "\r\n";
        }
        out += " =?UTF-8?B?" + base64(utf8Text.substr(i, end - i)) + "?=";
        i = end;
    }
    if (utf8Text.empty()) {
        out += ' ';
    }
    return out + "\r\n";
}

std::string MailMessageEncoder::quotedPrintable(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    const auto lines = splitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        std::size_t lineLength = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            const bool lastOnLine = i + 1 == line.size();
            std::string token;
            // Printable ASCII other than '=' stays as it is, and so do blanks inside a line. A
            // blank at the end of a line, and every other byte, becomes =XX; '=' itself becomes
            // "=3D".
            if ((byte >= 33 && byte <= 126 && byte != '=') ||
                ((byte == ' ' || byte == '\t') && !lastOnLine)) {
                token = static_cast<char>(byte);
            } else {
                token = {'=', hex[byte >> 4], hex[byte & 15]};
            }
            // Room for the token plus the '=' of a soft break, unless the token ends the line.
            const std::size_t needed = token.size() + (lastOnLine ? 0 : 1);
            // Take a line of 80 'a'. After 75 characters the next one needs 1 plus 1 for a
            // possible soft break, and 77 > 76. So "=" and CRLF close a 76-character line, and the
            // rest goes on the next.
            if (lineLength + needed > maxQuotedLine) {
                out += "=\r\n";
                lineLength = 0;
            }
            out += token;
            lineLength += token.size();
        }
        // Breaks are written as CRLF between lines only. A body that ends in a break still ends in
        // CRLF, because of the trailing empty line.
        if (n + 1 < lines.size()) {
            out += "\r\n";
        }
    }
    return out;
}

std::string MailMessageEncoder::formatDate(std::time_t time)
{
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    ::localtime_r(&time, &local);
    // tm_gmtoff is in seconds east of UTC: -19800 gives -330 minutes, printed as "-0530".
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[local.tm_wday % 7], local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return buffer;
}

MailMessageEncoder::Envelope MailMessageEncoder::localEnvelope()
{
    // Shared by all calls in the process, so two envelopes built within the same microsecond still
    // get different ids.
    static std::atomic<unsigned> counter{0};
    const std::string host = hostName();
    Envelope envelope;
    envelope.from = loginName() + "@" + host;
    envelope.date = std::time(nullptr);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::random_device entropy;
    envelope.messageId = std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
                         "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
                         std::to_string(entropy()) + "@" + host;
    return envelope;
}

foundation::Result<std::string> MailMessageEncoder::encode(const MailMessage& message,
                                                           const Envelope& envelope)
{
    if (auto valid = validate(message); !valid) {
        return valid.error();
    }
    // The envelope is checked too, since a caller may pass its own sender and id.
    if (auto from = validateAddress(envelope.from); !from) {
        return Error{"sender: " + from.error().message};
    }
    // Angle brackets, blanks or line breaks would break out of the "<...>" or out of the header
    // line.
    if (envelope.messageId.find_first_of("<>\r\n ") != std::string::npos || envelope.messageId.empty()) {
        return Error{"unusable message id '" + envelope.messageId + "'"};
    }

    std::string to;
    for (std::size_t i = 0; i < message.toRecipients.size(); ++i) {
        to += (i == 0 ? "" : ", ") + message.toRecipients[i];
    }

    // Short-lined ASCII travels as it is; anything else is quoted-printable.
    bool sevenBit = isAscii(message.body);
    // A single line over 998 characters, or any byte above 0x7F, switches the whole body to
    // quoted-printable.
    for (const auto line : splitLines(message.body)) {
        sevenBit = sevenBit && line.size() <= max7bitLine;
    }
    std::string body;
    if (sevenBit) {
        // A 7bit body is rewritten with CRLF between its lines, so lone CR or LF breaks also come
        // out as CRLF.
        const auto lines = splitLines(message.body);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            body += std::string(lines[n]) + (n + 1 < lines.size() ? "\r\n" : "");
        }
    } else {
        body = quotedPrintable(message.body);
    }
    // Makes sure the message ends with CRLF: an empty body becomes just "\r\n".
    if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) {
        body += "\r\n";
    }

    std::string out;
    out += "Date: " + formatDate(envelope.date) + "\r\n";
    out += "From: " + envelope.from + "\r\n";
    // Every recipient has passed validateAddress, so To needs no encoding, and foldPlain can break
    // only at the blanks after the commas.
    out += foldPlain("To", to);
    out += encodeHeaderText("Subject", message.subject);
    out += "Message-ID: <" + envelope.messageId + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out +=
        std::string("Content-Type: ") + (message.isHTML ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    out += std::string("Content-Transfer-Encoding: ") + (sevenBit ? "7bit" : "quoted-printable") + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

} // namespace services
