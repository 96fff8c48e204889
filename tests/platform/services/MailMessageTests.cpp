/*
 * Tests encoding a MailMessage into an RFC 5322 file and the two handlers that take one:
 * DesktopMailHandler passes the fields to an xdg-email program, and OutboxMailHandler writes .eml
 * files. The helpers parse and decode what the encoder writes. They fail on bare line ends,
 * overlong header lines or headers without a colon, and undo quoted-printable and base64 encoded
 * words so the result can be compared with the input. A fixed Envelope supplies sender, time and
 * message id, so the headers are predictable. The refusal cases go through validate, encode and
 * commandLine together, so all three must reject the same messages.
 */
#include "platform/services/DesktopMailHandler.h"
#include "platform/services/MailMessageEncoder.h"
#include "platform/services/OutboxMailHandler.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace {

using services::MailMessage;
using services::MailMessageEncoder;

// A reader of the files we write, strict about what a mail program relies on.
struct ParsedMessage {
    // A repeated header name overwrites the earlier value here, while headerOrder lists both.
    std::map<std::string, std::string> headers; // unfolded values
    std::vector<std::string> headerOrder;
    std::string rawBody;
};

ParsedMessage parse(const std::string& text)
{
    ParsedMessage parsed;
    // Every LF must follow a CR and every CR must precede an LF; the message gives the offset of
    // each bad one.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at offset " << i;
        }
        if (text[i] == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at offset " << i;
        }
    }
    const auto split = text.find("\r\n\r\n");
    EXPECT_NE(split, std::string::npos);
    // Keeping the CR LF that ends the last header lets the loop below find an end for every line,
    // the last included.
    std::string header = text.substr(0, split + 2);
    // split + 4 skips the empty line, so rawBody starts at the body's first byte.
    parsed.rawBody = text.substr(split + 4);
    std::string name;
    std::size_t pos = 0;
    while (pos < header.size()) {
        const auto end = header.find("\r\n", pos);
        const std::string line = header.substr(pos, end - pos);
        // 998 characters is the RFC 5322 limit on a line, not counting its CR LF.
        EXPECT_LE(line.size(), 998u);
        pos = end + 2;
        // A continuation line is appended to the header named last, so a fold reads back as the
        // blank it replaced.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            parsed.headers[name] += line; // unfolding keeps the blank
            continue;
        }
        const auto colon = line.find(':');
        EXPECT_NE(colon, std::string::npos) << line;
        name = line.substr(0, colon);
        parsed.headerOrder.push_back(name);
        std::string value = line.substr(colon + 1);
        // Drops only the one blank the encoder writes after the colon; any further blanks stay in
        // the value.
        if (!value.empty() && value[0] == ' ') {
            value.erase(0, 1);
        }
        parsed.headers[name] = value;
    }
    return parsed;
}

std::string decodeQuotedPrintable(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A soft break, = before CR LF, joins two lines and adds nothing; any other = takes the
        // next two hex digits as one byte, so =20 becomes a blank.
        if (text[i] == '=' && text.compare(i, 3, "=\r\n") == 0) {
            i += 2;
        } else if (text[i] == '=') {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string decodeBase64(const std::string& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    // Bits gather six at a time and a byte comes out whenever eight are waiting, so two characters
    // give 12 bits, one byte and 4 left over; padding and any character outside the alphabet are
    // skipped.
    for (const char c : text) {
        const auto index = alphabet.find(c);
        if (index == std::string::npos) {
            continue;
        }
        value = (value << 6) | static_cast<int>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

// Decodes a header made of RFC 2047 "B" words, the only kind we write.
std::string decodeEncodedWords(const std::string& value)
{
    std::string out;
    std::size_t pos = 0;
    // Text between the words, such as the blanks left by folding, is ignored, so the result is the
    // decoded words joined.
    while ((pos = value.find("=?UTF-8?B?", pos)) != std::string::npos) {
        // 10 is the length of the prefix =?UTF-8?B? that the search found.
        const auto end = value.find("?=", pos + 10);
        out += decodeBase64(value.substr(pos + 10, end - pos - 10));
        pos = end + 2;
    }
    return out;
}

// Fixed sender, time and id, so From, Date and Message-ID are known in advance.
const MailMessageEncoder::Envelope envelope{"me@host.example", 1700000000, "123.456@host.example"};

MailMessage supportMessage()
{
    return MailMessage{{"support@wallpapers.example.com"},
                       "Description",
                       "\n\n\nDrym - Wallpapers\nVersion: 1.0\n12.0\nx86_64\n",
                       false};
}

TEST(MailMessageEncoder, PlainAsciiMessageHasTheHeadersAndA7bitBodyWithCrlf)
{
    auto encoded = MailMessageEncoder::encode(supportMessage(), envelope);
    ASSERT_TRUE(encoded) << encoded.error().message;
    const auto parsed = parse(*encoded);

    // The encoder writes exactly these eight headers, in this order.
    EXPECT_EQ(parsed.headerOrder,
              (std::vector<std::string>{"Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                                        "Content-Type", "Content-Transfer-Encoding"}));
    EXPECT_EQ(parsed.headers.at("From"), "me@host.example");
    EXPECT_EQ(parsed.headers.at("To"), "support@wallpapers.example.com");
    EXPECT_EQ(parsed.headers.at("Subject"), "Description");
    // The envelope's id gains angle brackets.
    EXPECT_EQ(parsed.headers.at("Message-ID"), "<123.456@host.example>");
    EXPECT_EQ(parsed.headers.at("Content-Type"), "text/plain; charset=UTF-8");
    // ASCII-only text goes out as 7bit, each LF written as CR LF.
    EXPECT_EQ(parsed.headers.at("Content-Transfer-Encoding"), "7bit");
    EXPECT_EQ(parsed.rawBody, "\r\n\r\n\r\nDrym - Wallpapers\r\nVersion: 1.0\r\n12.0\r\nx86_64\r\n");
}

TEST(MailMessageEncoder, DateIsRfc5322)
{
    // Only the shape is checked, since the hour and the offset depend on the machine's zone.
    const std::string date = MailMessageEncoder::formatDate(1700000000);
    // "Tue, 14 Nov 2023 22:13:20 +0000" in UTC; the offset follows the local zone.
    EXPECT_TRUE(std::regex_match(
        date,
        std::regex(
            R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d [+-]\d{4})")))
        << date;
}

TEST(MailMessageEncoder, NonAsciiTextIsEncodedAndReadsBackUnchanged)
{
    MailMessage message = supportMessage();
    // Non-ASCII letters, a dash and a check mark force encoded words, and the length forces
    // several of them.
    message.subject = "Grüße aus Köln — ein ziemlich langer Betreff, der über mehrere Wörter geht ✓";
    // The body carries non-ASCII text, an equals sign, a blank before a newline and a
    // 200-character run, each a case quoted-printable must handle.
    message.body =
        "Zeile eins: Grüße\nline = with equals and trailing blank \n" + std::string(200, 'x') + "\n";
    auto encoded = MailMessageEncoder::encode(message, envelope);
    ASSERT_TRUE(encoded) << encoded.error().message;
    const auto parsed = parse(*encoded);

    EXPECT_EQ(decodeEncodedWords(parsed.headers.at("Subject")), message.subject);
    EXPECT_EQ(parsed.headers.at("Content-Transfer-Encoding"), "quoted-printable");
    std::istringstream lines(parsed.rawBody);
    for (std::string line; std::getline(lines, line);) {
        // getline splits at LF and leaves the CR on each line, hence 77.
        EXPECT_LE(line.size(), 77u) << line; // 76 characters and the CR
    }
    std::string expected = message.body;
    // Stepping by 2 moves past the inserted CR LF, so its LF is not replaced again.
    for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) {
        expected.replace(at, 1, "\r\n");
    }
    EXPECT_EQ(decodeQuotedPrintable(parsed.rawBody), expected);
    EXPECT_NE(parsed.rawBody.find("blank=20\r\n"), std::string::npos) << "a trailing blank must be encoded";
}

TEST(MailMessageEncoder, LongAsciiSubjectIsFoldedAtBlanks)
{
    MailMessage message = supportMessage();
    // Plain words plus a ten-letter run push the subject past one 78-character line, so it must
    // fold, and only at blanks, since parse has to read it back unchanged.
    message.subject =
        "A subject with many words " + std::string(10, 'w') + " that keeps going on and on past the width";
    const auto encoded = MailMessageEncoder::encode(message, envelope);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(parse(*encoded).headers.at("Subject"), message.subject);
    const std::string header = encoded->substr(0, encoded->find("\r\n\r\n"));
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 79u) << line; // 78 characters and the CR
    }
}

struct RefusedCase {
    std::string name;
    MailMessage message;
};

TEST(MailMessageEncoder, HeaderInjectionAndBadAddressesAreRefused)
{
    // Builds a message with the given recipients and subject and a fixed body.
    const auto with = [](std::vector<std::string> to, std::string subject = "Hi") {
        return MailMessage{std::move(to), std::move(subject), "body", false};
    };
    // Each case breaks one rule: a line end in a header, two addresses or a display name in one
    // entry, a leading dash, a blank, a missing part, no recipient, or a subject that is not valid
    // UTF-8.
    const std::vector<RefusedCase> cases = {
        {"newline in subject", with({"a@b.example"}, "Hi\r\nBcc: evil@x.example")},
        {"bare LF in subject", with({"a@b.example"}, "Hi\nBcc: evil@x.example")},
        {"newline in recipient", with({"a@b.example\r\nBcc: evil@x.example"})},
        {"two addresses in one", with({"a@b.example, evil@x.example"})},
        {"display name", with({"Support <a@b.example>"})},
        {"leading dash", with({"-oProxyCommand=x@b.example"})},
        {"blank", with({"a b@c.example"})},
        {"no domain", with({"a@"})},
        {"no at", with({"support"})},
        {"empty", with({""})},
        {"no recipient", with({})},
        {"invalid UTF-8 subject", with({"a@b.example"}, "\xff\xfe")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(MailMessageEncoder::validate(c.message)) << c.name;
        EXPECT_FALSE(MailMessageEncoder::encode(c.message, envelope)) << c.name;
        EXPECT_FALSE(services::DesktopMailHandler::commandLine("xdg-email", c.message)) << c.name;
    }
    // Dots, a plus, an apostrophe in the local part and a multi-label domain are all accepted.
    for (const std::string good : {"a@b.example", "first.last+tag@mail.example.org", "o'brien@x.example"}) {
        EXPECT_TRUE(MailMessageEncoder::validate(with({good}))) << good;
    }
}

TEST(DesktopMailHandler, HandsEachFieldToXdgEmailAsItsOwnArgument)
{
    testsupport::TemporaryDirectory dir;
    const auto program = dir / "xdg-email";
    const auto argvFile = dir / "argv";
    // The script writes each argument followed by a NUL, so arguments holding blanks or newlines
    // read back whole.
    testsupport::writeScript(program, "printf '%s\\0' \"$@\" > '" + argvFile.string() + "'");
    // The xdg-mime script names a mailto handler, which isAvailable requires, as the next test
    // shows.
    testsupport::writeScript(dir / "xdg-mime", "echo org.example.Mail.desktop");
    services::DesktopMailHandler handler(program.string(), (dir / "xdg-mime").string());
    MailMessage message = supportMessage();
    // The shell syntax in the subject must arrive as one literal argument.
    message.subject = "$(touch${IFS}pwned); `id`";

    ASSERT_TRUE(handler.isAvailable());
    const auto sent = handler.send(message);
    ASSERT_TRUE(sent) << sent.error().message;

    std::ifstream in(argvFile, std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) {
        args.push_back(arg);
    }
    // The order is --utf8, the subject, the body, then each recipient, with no field merged into
    // another.
    EXPECT_EQ(args, (std::vector<std::string>{"--utf8", "--subject", message.subject, "--body", message.body,
                                              "support@wallpapers.example.com"}));
    // A program path that does not exist makes the handler unavailable.
    EXPECT_FALSE(
        services::DesktopMailHandler((dir / "missing").string(), (dir / "xdg-mime").string()).isAvailable());
}

// xdg-email is there on any desktop; a mail program is there only when the desktop names a handler for
// mailto: links.
TEST(DesktopMailHandler, IsAvailableOnlyWhenTheDesktopHasAMailtoHandler)
{
    struct Case {
        std::string what;
        std::optional<std::string> mimeQuery; // the stand-in's script; none: no xdg-mime
        bool emailProgram;
        std::optional<std::string> handler;
    };
    const std::vector<Case> cases{
        {"a handler", "[ \"$*\" = 'query default x-scheme-handler/mailto' ] && echo org.example.Mail.desktop",
         true, "org.example.Mail.desktop"},
        {"no handler", "exit 0", true, std::nullopt},
        {"blank answer", "echo '  '", true, std::nullopt},
        {"xdg-mime fails", "echo org.example.Mail.desktop; exit 4", true, std::nullopt},
        {"no xdg-mime", std::nullopt, true, std::nullopt},
        {"a handler but no xdg-email", "echo org.example.Mail.desktop", false, "org.example.Mail.desktop"},
    };
    for (const auto& c : cases) {
        testsupport::TemporaryDirectory dir;
        if (c.mimeQuery) {
            testsupport::writeScript(dir / "xdg-mime", *c.mimeQuery);
        }
        if (c.emailProgram) {
            testsupport::writeScript(dir / "xdg-email", "exit 0");
        }
        const services::DesktopMailHandler handler((dir / "xdg-email").string(), (dir / "xdg-mime").string());
        // mailtoHandler does not depend on xdg-email, so it is reported even when that program is
        // missing; isAvailable needs both.
        EXPECT_EQ(handler.mailtoHandler(), c.handler) << c.what;
        EXPECT_EQ(handler.isAvailable(), c.handler && c.emailProgram) << c.what;
    }
}

TEST(DesktopMailHandler, AHandOffThatExitsNonZeroFailsWithItsStatus)
{
    testsupport::TemporaryDirectory dir;
    testsupport::writeScript(dir / "xdg-email", "exit 3");
    // send runs the program and, on a nonzero exit, puts the status into the error message.
    services::DesktopMailHandler handler((dir / "xdg-email").string());
    const auto sent = handler.send(supportMessage());
    ASSERT_FALSE(sent);
    EXPECT_NE(sent.error().message.find("exit status 3"), std::string::npos) << sent.error().message;
}

TEST(OutboxMailHandler, EachSendIsANewCompleteFile)
{
    testsupport::TemporaryDirectory dir;
    services::OutboxMailHandler outbox(dir / "outbox");
    // Each send writes its own file, so the same message sent twice gives two files.
    ASSERT_TRUE(outbox.send(supportMessage()));
    ASSERT_TRUE(outbox.send(supportMessage()));
    // An LF in the subject is refused before anything is written.
    EXPECT_FALSE(outbox.send(MailMessage{{"a@b.example"}, "x\ny", "", false}));

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "outbox")) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 2u) << "two messages, no temporary left behind, nothing for the refused one";
    for (const auto& file : files) {
        EXPECT_EQ(file.extension(), ".eml");
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(parse(text).headers.at("Subject"), "Description");
    }
}

TEST(OutboxMailHandler, UnwritableOutboxFails)
{
    testsupport::TemporaryDirectory dir;
    // A regular file stands where the outbox's parent folder should be, so the folder cannot be
    // created and send fails.
    std::ofstream(dir / "file") << "not a folder";
    services::OutboxMailHandler outbox(dir / "file" / "outbox");
    EXPECT_FALSE(outbox.send(supportMessage()));
}

} // namespace
