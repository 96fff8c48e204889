/*
 * Builder setters each move one value into a private ClientConfiguration and return the builder,
 * so calls chain; build() copies the result out and leaves the builder reusable for further
 * configurations.
 */
#include "platform/backend/ClientConfiguration.h"

#include "platform/backend/Service.h"

namespace backend {

using Builder = ClientConfiguration::Builder;

Builder& Builder::applicationId(std::string value)
{
    configuration_.applicationId = std::move(value);
    return *this;
}

Builder& Builder::clientKey(std::string value)
{
    configuration_.clientKey = std::move(value);
    return *this;
}

Builder& Builder::server(std::string url)
{
    configuration_.server = std::move(url);
    return *this;
}

Builder& Builder::dataDirectory(std::filesystem::path folder)
{
    configuration_.dataDirectory = std::move(folder);
    return *this;
}

Builder& Builder::connectTimeout(double seconds)
{
    configuration_.connectTimeoutSeconds = seconds;
    return *this;
}

Builder& Builder::timeout(double seconds)
{
    configuration_.timeoutSeconds = seconds;
    return *this;
}

// The rate and the duration are set together since the abort needs both: with 1 byte per second
// for 30 seconds, a transfer that moves under one byte a second for thirty seconds is dropped.
Builder& Builder::lowSpeedLimit(long bytesPerSecond, double seconds)
{
    configuration_.lowSpeedBytesPerSecond = bytesPerSecond;
    configuration_.lowSpeedSeconds = seconds;
    return *this;
}

Builder& Builder::maxResponseBytes(std::size_t bytes)
{
    configuration_.maxResponseBytes = bytes;
    return *this;
}

Builder& Builder::maxRedirects(long count)
{
    configuration_.maxRedirects = count;
    return *this;
}

Builder& Builder::service(std::shared_ptr<Service> transport)
{
    configuration_.service = std::move(transport);
    return *this;
}

} // namespace backend
