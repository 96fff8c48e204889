/*
 * Stores objects as rows of one SQLite table, with their ACL and fields kept as JSON text, plus a
 * table of named markers. Each public operation holds the store's mutex through guarded, which
 * turns any SqlError or JSON exception into a failed Result. update, createOrUpdate and createOnce
 * also wrap their reads and writes in one transaction. Statement and Transaction own their SQLite
 * handles for one scope, so a throw finalizes the statements and rolls back. A publicRead column,
 * computed from the ACL at insert time, lets publiclyReadable filter in SQL.
 */
#include "tools/dev-backend/ObjectStore.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

namespace devbackend {

namespace {

constexpr int schemaVersion = 1;

// Raised inside this file only and turned into a Result at each public operation.
struct SqlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            throw SqlError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
        }
    }
    // Copying is deleted so that no two objects finalize the same handle.
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as the results of dump
        // in a bind chain may die before the statement runs.
        check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }

    // True while a row is available.
    bool step()
    {
        // Any status other than a row or the end, SQLITE_BUSY after the busy timeout included,
        // throws.
        int status = sqlite3_step(statement_);
        if (status == SQLITE_ROW) {
            return true;
        }
        if (status == SQLITE_DONE) {
            return false;
        }
        throw SqlError(std::string("database statement failed: ") + sqlite3_errmsg(db_));
    }
    void run()
    {
        // Steps to SQLITE_DONE and discards any rows; meant for statements that write.
        while (step()) {
        }
    }

    std::string text(int column) const
    {
        // A NULL column gives an empty string; the length comes from sqlite3_column_bytes, called
        // after the text, so embedded NUL bytes are kept.
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    void check(int status) const
    {
        if (status != SQLITE_OK) {
            throw SqlError(std::string("cannot bind a statement parameter: ") + sqlite3_errmsg(db_));
        }
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs one or more ';'-separated statements with no result rows, and frees the message SQLite
// allocated before throwing.
void execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw SqlError(text);
    }
}

// Rolls back unless committed, so an error part-way leaves the file as it was.
class Transaction {
public:
    // IMMEDIATE takes the write lock at BEGIN rather than at the first write, so nothing can
    // change between the read and the write in update, createOrUpdate and createOnce.
    explicit Transaction(sqlite3* db) : db_(db) { execute(db_, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!committed_) {
            // The ROLLBACK result is ignored: a destructor must not throw, and this one may run
            // while a SqlError is unwinding.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    void commit()
    {
        execute(db_, "COMMIT");
        committed_ = true;
    }

private:
    sqlite3* db_;
    bool committed_ = false;
};

// UTC in the form YYYY-MM-DDTHH:MM:SS.mmmZ; the seconds and the milliseconds both come from the
// same now.
std::string timestamp()
{
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char result[40];
    std::snprintf(result, sizeof result, "%s.%03dZ", text, static_cast<int>(millis));
    return result;
}

std::string dump(const nlohmann::json& json)
{
    // Invalid UTF-8 in strings is replaced instead of throwing, so any JSON handed to the store
    // can be written.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json parseStored(const std::string& text, const std::string& what)
{
    // With exceptions off, bad text parses to a discarded value; that and anything other than an
    // object count as a corrupt row.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw SqlError("the stored " + what + " is not a JSON object");
    }
    return json;
}

// readRow reads columns 0 to 5 in exactly this order.
constexpr const char* selectColumns =
    "SELECT className, objectId, createdAt, updatedAt, acl, fields FROM objects ";

StoredObject readRow(const Statement& statement)
{
    StoredObject object;
    object.className = statement.text(0);
    object.objectId = statement.text(1);
    object.createdAt = statement.text(2);
    object.updatedAt = statement.text(3);
    object.acl = parseStored(statement.text(4), "ACL of " + object.objectId);
    object.fields = parseStored(statement.text(5), "fields of " + object.objectId);
    return object;
}

// The mutex is held for the whole of work, so the NOMUTEX connection is never used by two threads
// at once; each failure text is prefixed with what.
template <typename T>
foundation::Result<T> guarded(std::mutex& mutex, const std::string& what, const std::function<T()>& work)
{
    std::lock_guard lock(mutex);
    try {
        return work();
    } catch (const SqlError& error) {
        return foundation::Result<T>::failure(what + ": " + error.what());
    } catch (const nlohmann::json::exception& error) {
        return foundation::Result<T>::failure(what + ": " + error.what());
    }
}

// The object with this id, read with a statement that is finished before anything is written.
std::optional<StoredObject> selectOne(sqlite3* db, const std::string& className, const std::string& objectId)
{
    Statement statement(db, (std::string(selectColumns) + "WHERE className = ? AND objectId = ?").c_str());
    statement.bind(1, className).bind(2, objectId);
    return statement.step() ? std::optional<StoredObject>(readRow(statement)) : std::nullopt;
}

} // namespace

foundation::Result<std::unique_ptr<ObjectStore>> ObjectStore::open(const std::filesystem::path& file)
{
    using Outcome = foundation::Result<std::unique_ptr<ObjectStore>>;
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection; the store's mutex takes its place.
    int status = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status != SQLITE_OK) {
        // A failed open may still return a handle, which carries the message and has to be closed.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(status);
        sqlite3_close(db);
        return Outcome::failure("cannot open the database " + file.string() + ": " + message);
    }
    // The unique_ptr owns the connection before anything can fail, so every early return below
    // closes it through the destructor.
    std::unique_ptr<ObjectStore> store(new ObjectStore(db));
    try {
        // A statement waits up to 2000 ms for a lock held elsewhere before it fails with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
        // A development store: surviving a crash of the server matters, a power cut less than
        // an fsync per request.
        execute(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
        Statement version(db, "PRAGMA user_version");
        version.step();
        auto found = version.integer(0);
        // 0 means a file that was never stamped, so the tables get created; any other version is
        // refused before anything is written.
        if (found != 0 && found != schemaVersion) {
            return Outcome::failure("the database " + file.string() + " has schema version " +
                                    std::to_string(found) + ", this server knows version " +
                                    std::to_string(schemaVersion));
        }
        // sequence keeps insertion order for the listings, UNIQUE makes ids distinct within a
        // class, and the index serves the publicRead filter.
        execute(db, "CREATE TABLE IF NOT EXISTS objects ("
                    " sequence INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " className TEXT NOT NULL,"
                    " objectId TEXT NOT NULL,"
                    " createdAt TEXT NOT NULL,"
                    " updatedAt TEXT NOT NULL,"
                    " acl TEXT NOT NULL,"
                    " publicRead INTEGER NOT NULL,"
                    " fields TEXT NOT NULL,"
                    " UNIQUE (className, objectId));"
                    "CREATE INDEX IF NOT EXISTS objectsByClass ON objects (className, publicRead);"
                    "CREATE TABLE IF NOT EXISTS markers (name TEXT PRIMARY KEY, createdAt TEXT NOT NULL);"
                    "PRAGMA user_version = 1;");
    } catch (const SqlError& error) {
        return Outcome::failure("cannot use the database " + file.string() + ": " + error.what());
    }
    return Outcome(std::move(store));
}

ObjectStore::ObjectStore(sqlite3* db) : db_(db), idGenerator_(std::random_device{}()) {}

ObjectStore::~ObjectStore()
{
    sqlite3_close(db_);
}

bool ObjectStore::grantsPublicRead(const nlohmann::json& acl)
{
    if (!acl.is_object()) {
        return false;
    }
    // Only an ACL of the form {"*": {"read": true}} counts; a non-boolean such as 1 or "true" does
    // not.
    auto everyone = acl.find("*");
    if (everyone == acl.end() || !everyone->is_object()) {
        return false;
    }
    auto read = everyone->find("read");
    return read != everyone->end() && read->is_boolean() && read->get<bool>();
}

std::string ObjectStore::newObjectId()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string id(10, ' ');
    for (auto& c : id) {
        // Each character is the generator's output modulo 62, the alphabet's length without its
        // closing NUL.
        c = alphabet[idGenerator_() % (sizeof alphabet - 1)];
    }
    return id;
}

StoredObject ObjectStore::insert(const std::string& className, const NewObject& object)
{
    StoredObject stored;
    stored.className = className;
    stored.createdAt = timestamp();
    stored.updatedAt = stored.createdAt;
    stored.acl = object.acl;
    stored.fields = object.fields;
    // Ten random characters collide rarely; a collision just draws again.
    for (int attempt = 0;; ++attempt) {
        stored.objectId = newObjectId();
        // An id only has to be unique within its class; the same id may exist in another class.
        Statement exists(db_, "SELECT 1 FROM objects WHERE className = ? AND objectId = ?");
        exists.bind(1, className).bind(2, stored.objectId);
        if (!exists.step()) {
            break;
        }
        // The ninth id drawn that is already taken makes insert throw.
        if (attempt == 8) {
            throw SqlError("cannot find a free object id");
        }
    }
    Statement statement(
        db_, "INSERT INTO objects (className, objectId, createdAt, updatedAt, acl, publicRead, fields)"
             " VALUES (?, ?, ?, ?, ?, ?, ?)");
    // publicRead is stored outside the JSON so that the listing query can filter on it; merge
    // leaves both it and the ACL unchanged.
    statement.bind(1, className)
        .bind(2, stored.objectId)
        .bind(3, stored.createdAt)
        .bind(4, stored.updatedAt)
        .bind(5, dump(stored.acl))
        .bind(6, std::int64_t{grantsPublicRead(stored.acl) ? 1 : 0})
        .bind(7, dump(stored.fields));
    statement.run();
    return stored;
}

StoredObject ObjectStore::merge(StoredObject object, const nlohmann::json& changes)
{
    // The merge is shallow: each top-level key in changes replaces the whole stored value, so a
    // nested object is replaced rather than merged, and null is stored as null.
    for (const auto& [key, value] : changes.items()) {
        object.fields[key] = value;
    }
    // createdAt stays as it was; only updatedAt moves.
    object.updatedAt = timestamp();
    Statement statement(db_,
                        "UPDATE objects SET fields = ?, updatedAt = ? WHERE className = ? AND objectId = ?");
    statement.bind(1, dump(object.fields))
        .bind(2, object.updatedAt)
        .bind(3, object.className)
        .bind(4, object.objectId);
    statement.run();
    return object;
}

foundation::Result<StoredObject> ObjectStore::create(const std::string& className, const NewObject& object)
{
    return guarded<StoredObject>(mutex_, ("cannot create an object of class " + className),
                                 [&] { return insert(className, object); });
}

foundation::Result<std::vector<StoredObject>> ObjectStore::publiclyReadable(const std::string& className)
{
    return guarded<std::vector<StoredObject>>(mutex_, ("cannot query class " + className), [&] {
        // ORDER BY sequence returns the objects in the order they were inserted.
        Statement statement(
            db_, (std::string(selectColumns) + "WHERE className = ? AND publicRead = 1 ORDER BY sequence")
                     .c_str());
        statement.bind(1, className);
        std::vector<StoredObject> objects;
        while (statement.step()) {
            objects.push_back(readRow(statement));
        }
        return objects;
    });
}

foundation::Result<std::vector<StoredObject>> ObjectStore::all(const std::string& className)
{
    return guarded<std::vector<StoredObject>>(mutex_, ("cannot list class " + className), [&] {
        Statement statement(db_,
                            (std::string(selectColumns) + "WHERE className = ? ORDER BY sequence").c_str());
        statement.bind(1, className);
        std::vector<StoredObject> objects;
        while (statement.step()) {
            objects.push_back(readRow(statement));
        }
        return objects;
    });
}

foundation::Result<std::optional<StoredObject>> ObjectStore::find(const std::string& className,
                                                                  const std::string& objectId)
{
    return guarded<std::optional<StoredObject>>(mutex_,
                                                ("cannot read object " + objectId + " of class " + className),
                                                [&] { return selectOne(db_, className, objectId); });
}

foundation::Result<std::optional<StoredObject>>
ObjectStore::update(const std::string& className, const std::string& objectId, const nlohmann::json& changes)
{
    return guarded<std::optional<StoredObject>>(
        mutex_, ("cannot update object " + objectId + " of class " + className), [&] {
            // The transaction spans the read and the write, so the merged fields are written over
            // the very row just read.
            Transaction transaction(db_);
            auto existing = selectOne(db_, className, objectId);
            if (!existing) {
                return std::optional<StoredObject>();
            }
            auto updated = merge(std::move(*existing), changes);
            transaction.commit();
            return std::optional<StoredObject>(std::move(updated));
        });
}

foundation::Result<ObjectStore::Upsert> ObjectStore::createOrUpdate(const std::string& className,
                                                                    const std::string& key,
                                                                    const std::string& value,
                                                                    const NewObject& object)
{
    return guarded<Upsert>(mutex_, ("cannot save an object of class " + className), [&] {
        Transaction transaction(db_);
        std::optional<StoredObject> existing;
        {
            Statement statement(
                db_, (std::string(selectColumns) +
                      "WHERE className = ? AND json_extract(fields, ?) = ? ORDER BY sequence LIMIT 1")
                         .c_str());
            // value is bound as text, so only a field holding that string matches, not a number
            // with the same digits; when several match, the oldest wins.
            statement.bind(1, className).bind(2, "$." + key).bind(3, value);
            if (statement.step()) {
                existing = readRow(statement);
            }
        }
        Upsert outcome;
        if (existing) {
            // An existing object only has the new fields merged into it; object.acl is not
            // applied.
            outcome.object = merge(std::move(*existing), object.fields);
        } else {
            outcome.object = insert(className, object);
            outcome.created = true;
        }
        transaction.commit();
        return outcome;
    });
}

// The marker row and the objects commit together, so a marker's objects are created at most once,
// and a failure part-way leaves neither behind.
foundation::Result<bool> ObjectStore::createOnce(const std::string& marker, const std::string& className,
                                                 const std::vector<NewObject>& objects)
{
    return guarded<bool>(mutex_, ("cannot create the objects of " + marker), [&] {
        Transaction transaction(db_);
        Statement existing(db_, "SELECT 1 FROM markers WHERE name = ?");
        existing.bind(1, marker);
        // A marker that is already present returns false and inserts nothing.
        if (existing.step()) {
            return false;
        }
        for (const auto& object : objects) {
            insert(className, object);
        }
        Statement mark(db_, "INSERT INTO markers (name, createdAt) VALUES (?, ?)");
        mark.bind(1, marker).bind(2, timestamp());
        mark.run();
        transaction.commit();
        return true;
    });
}

foundation::Result<bool> ObjectStore::hasMarker(const std::string& marker)
{
    return guarded<bool>(mutex_, ("cannot read marker " + marker), [&] {
        Statement statement(db_, "SELECT 1 FROM markers WHERE name = ?");
        statement.bind(1, marker);
        return statement.step();
    });
}

} // namespace devbackend
