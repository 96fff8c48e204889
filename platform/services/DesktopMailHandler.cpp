/*
 * Sends mail through an external launcher program, but only when the desktop names a mailto:
 * handler. isAvailable needs the launcher on PATH and a handler answered by the mime query tool.
 * send builds the argument vector with commandLine, which validates the message first. It then
 * runs the launcher without capturing its output, and turns a nonzero exit status into an error
 * that carries that status.
 */
#include "platform/services/DesktopMailHandler.h"

#include "platform/services/MailMessageEncoder.h"
#include "platform/services/Subprocess.h"

namespace services {

DesktopMailHandler::DesktopMailHandler(std::string program, std::string mimeQuery)
    : program_(std::move(program)), mimeQuery_(std::move(mimeQuery))
{
}

bool DesktopMailHandler::isAvailable() const
{
    // Short-circuits, so the mime query is not run at all when the launcher is missing from PATH.
    return Subprocess::isOnPath(program_) && mailtoHandler().has_value();
}

std::optional<std::string> DesktopMailHandler::mailtoHandler() const
{
    if (!Subprocess::isOnPath(mimeQuery_)) {
        return std::nullopt;
    }
    Subprocess::Options options;
    options.captureOutput = true;
    // Captured output is capped at 4096 bytes; only its first line is used.
    options.maxOutputBytes = 4096;
    auto outcome = Subprocess::run({mimeQuery_, "query", "default", "x-scheme-handler/mailto"}, options);
    if (!outcome || outcome->exitStatus != 0) {
        return std::nullopt;
    }
    std::string handler = outcome->output;
    // Keeps only the first line: output "a.desktop\n" becomes "a.desktop"; when there is no line
    // break, find returns npos and substr keeps the whole output.
    const auto end = handler.find_first_of("\r\n");
    handler = handler.substr(0, end);
    // Trailing spaces are trimmed, so an answer of only spaces or an empty first line yields no
    // handler.
    while (!handler.empty() && handler.back() == ' ') {
        handler.pop_back();
    }
    if (handler.empty()) {
        return std::nullopt;
    }
    return handler;
}

foundation::Result<std::vector<std::string>> DesktopMailHandler::commandLine(const std::string& program,
                                                                             const MailMessage& message)
{
    if (auto valid = MailMessageEncoder::validate(message); !valid) {
        return valid.error();
    }
    // --utf8 comes first, then subject and body as option/value pairs, then the recipients as
    // plain arguments. Example: subject "Hi", empty body and one recipient r give {program,
    // --utf8, --subject, Hi, r}.
    std::vector<std::string> argv{program, "--utf8"};
    // xdg-email refuses an option whose text is empty, so empty fields are left out.
    if (!message.subject.empty()) {
        argv.insert(argv.end(), {"--subject", message.subject});
    }
    if (!message.body.empty()) {
        argv.insert(argv.end(), {"--body", message.body});
    }
    argv.insert(argv.end(), message.toRecipients.begin(), message.toRecipients.end());
    return argv;
}

foundation::Status DesktopMailHandler::send(const MailMessage& message)
{
    auto argv = commandLine(program_, message);
    if (!argv) {
        return argv.error();
    }
    Subprocess::Options options;
    options.captureOutput = false;
    auto outcome = Subprocess::run(*argv, options);
    if (!outcome) {
        return outcome.error();
    }
    if (outcome->exitStatus != 0) {
        // The exit status appears both in the message text and as the error code.
        return foundation::Error{program_ + " could not hand the message to a mail program (exit status " +
                                     std::to_string(outcome->exitStatus) + ")",
                                 outcome->exitStatus};
    }
    return foundation::succeeded();
}

} // namespace services
