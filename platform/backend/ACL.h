#pragma once

namespace backend {

// Who may read and write an object besides its creator's master credentials. A new list grants
// nothing: objects saved with it are invisible to every client-key query.
class ACL {
public:
    bool publicReadAccess() const { return publicRead_; }
    bool publicWriteAccess() const { return publicWrite_; }
    void setPublicReadAccess(bool allowed) { publicRead_ = allowed; }
    void setPublicWriteAccess(bool allowed) { publicWrite_ = allowed; }

    bool operator==(const ACL&) const = default;

private:
    bool publicRead_ = false;
    bool publicWrite_ = false;
};

} // namespace backend
