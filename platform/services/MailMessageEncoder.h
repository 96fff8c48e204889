#pragma once

#include "platform/foundation/Result.h"
#include "platform/services/MailMessage.h"

#include <ctime>
#include <string>
#include <string_view>

namespace services {

/*
 * Turns a MailMessage into an Internet message file (RFC 5322 with MIME), as a mail program reads it
 * from an outbox: CRLF line ends, UTF-8 text, a non-ASCII subject as RFC 2047 encoded words, a body
 * that is 7bit when it is plain short-lined ASCII and quoted-printable otherwise.
 *
 * Header injection is impossible by construction: a subject with a line break and a recipient that is
 * not a single plain address (blanks, commas, angle brackets, line breaks, a leading '-') are refused
 * by `validate` before anything is written or handed to a mail program.
 */
class MailMessageEncoder {
public:
    struct Envelope {
        std::string from;      // addr-spec of the sender
        std::time_t date = 0;  // seconds since the epoch, written in local time with its offset
        std::string messageId; // without angle brackets
    };

    static foundation::Status validate(const MailMessage& message);
    static foundation::Status validateAddress(std::string_view address);
    static foundation::Result<std::string> encode(const MailMessage& message, const Envelope& envelope);

    // The sender and identifiers of this machine: login@hostname, now, a fresh unique message id.
    static Envelope localEnvelope();

    // Pieces, public for their own tests.
    static std::string encodeHeaderText(std::string_view name, std::string_view utf8Text);
    static std::string quotedPrintable(std::string_view text);
    static std::string formatDate(std::time_t time);
};

} // namespace services
