/*
 * Drives the in-memory backend service through the public Query, Object and File classes, using a
 * ScopedTestClient and a virtual main queue. Every asynchronous call is checked the same way: its
 * completion must not run inside the call, must run on the main queue once the queue is drained
 * with runUntilIdle, and must run exactly once. The tests cover sorting and limits, scripted
 * answers and failures, request validation, ACL-based visibility, records shared between copies of
 * an Object, and file fetches. The service's logs (queries, savedObjects, fetchedFiles) show what
 * actually reached it.
 */
#include "platform/backend/Object.h"
#include "platform/backend/Query.h"
#include "platform/backend/ScopedTestClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

// The public classes on the in-memory service: what the application's own tests will rely on.
class InMemoryClientTest : public ::testing::Test {
protected:
    // Captures one query completion; objects and error are both optional, so a scripted "nothing"
    // answer shows up as both being empty.
    struct Found {
        bool called = false;
        int calls = 0;
        std::optional<std::vector<Object>> objects;
        std::optional<Error> error;
    };

    // Starts the query, checks that the completion was deferred, then drains the main queue so the
    // completion fires. It returns whatever the completion stored, after checking it ran exactly
    // once.
    Found find(const Query& query)
    {
        Found found;
        query.findObjectsInBackground([&](auto objects, auto error) {
            found.called = true;
            ++found.calls;
            EXPECT_TRUE(main_.queue().isMainThread());
            found.objects = std::move(objects);
            found.error = std::move(error);
        });
        EXPECT_FALSE(found.called) << "the completion ran inside the call";
        main_.runUntilIdle();
        EXPECT_EQ(found.calls, 1);
        return found;
    }

    // Maps each object's "order" field to an integer, using -1 when the field is missing or
    // asInteger yields nothing, so assertions can compare plain number lists.
    static std::vector<std::int64_t> orders(const std::vector<Object>& objects)
    {
        std::vector<std::int64_t> result;
        for (const Object& object : objects) {
            result.push_back(object.get("order").value_or(Value(-1)).asInteger().value_or(-1));
        }
        return result;
    }

    // Declared before client_, so the virtual queue exists before the client is constructed and is
    // destroyed after it.
    testsupport::VirtualMainQueue main_;
    ScopedTestClient client_;
    // Binds to client_'s service; this is valid only because client_ is declared, and so
    // constructed, before this member.
    InMemoryService& memory_ = client_.memory();
};

TEST_F(InMemoryClientTest, QueryOrdersAndLimits)
{
    // Inserted out of order so that sorting is what produces the expected sequences; the "Other"
    // object checks that queries stay within their class.
    for (int order : {3, 7, 1, 5, 2}) {
        memory_.addObject("Data", {{"order", Value(order)}});
    }
    memory_.addObject("Other", {{"order", Value(100)}});

    // Descending over 3, 7, 1, 5, 2 gives 7, 5, 3, 2, 1, and limit(3) keeps the first three: 7, 5,
    // 3.
    auto descending = find(Query("Data").orderByDescending("order").limit(3));
    ASSERT_TRUE(descending.objects);
    EXPECT_FALSE(descending.error);
    EXPECT_EQ(orders(*descending.objects), (std::vector<std::int64_t>{7, 5, 3}));

    auto ascending = find(Query("Data").orderByAscending("order"));
    ASSERT_TRUE(ascending.objects);
    EXPECT_EQ(orders(*ascending.objects), (std::vector<std::int64_t>{1, 2, 3, 5, 7}));

    // An unknown class yields an empty list rather than an error or a missing result.
    auto none = find(Query("Empty").limit(2000));
    ASSERT_TRUE(none.objects);
    EXPECT_TRUE(none.objects->empty());

    // All three queries are logged, including the empty one; the first one's descending order is
    // recorded as the key {"order", true} together with its limit of 3.
    ASSERT_EQ(memory_.queries().size(), 3u);
    EXPECT_EQ(memory_.queries()[0].order, (std::vector<SortKey>{{"order", true}}));
    EXPECT_EQ(memory_.queries()[0].limit, 3);
}

TEST_F(InMemoryClientTest, SecondaryOrderBreaksTies)
{
    memory_.addObject("Data", {{"order", Value(1)}, {"name", Value("b")}});
    memory_.addObject("Data", {{"order", Value(2)}, {"name", Value("c")}});
    memory_.addObject("Data", {{"order", Value(1)}, {"name", Value("a")}});
    // Sorting descending by order gives (2,c) first, then the two order-1 rows tie and the
    // ascending name key sorts them a before b, so the result is c, a, b.
    auto found = find(Query("Data").orderByDescending("order").addAscendingOrder("name"));
    ASSERT_TRUE(found.objects);
    std::vector<std::string> names;
    for (const Object& object : *found.objects) {
        names.push_back(*object.get("name")->asText());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(InMemoryClientTest, MissingValuesSortLastInEitherDirection)
{
    memory_.addObject("Data", {{"order", Value(2)}});
    memory_.addObject("Data", {{"name", Value("no order")}});
    memory_.addObject("Data", {{"order", Value(1.5)}});
    memory_.addObject("Data", {{"order", Value()}});
    memory_.addObject("Data", {{"order", Value(3)}});
    for (bool descending : {true, false}) {
        Query query("Data");
        // Both branches change the query in place and the result is discarded, so the ordering
        // methods must modify the Query object they are called on.
        descending ? query.orderByDescending("order") : query.orderByAscending("order");
        auto found = find(query);
        ASSERT_TRUE(found.objects);
        std::vector<std::string> orders;
        for (const Object& object : *found.objects) {
            orders.push_back(object.get("order") ? object.get("order")->description() : "absent");
        }
        // In both directions the integers and 1.5 are compared as numbers, while the missing field
        // and the explicit null stay at the end, absent before null.
        if (descending) {
            EXPECT_EQ(orders,
                      (std::vector<std::string>{"integer 3", "integer 2", "number 1.5", "absent", "null"}));
        } else {
            EXPECT_EQ(orders,
                      (std::vector<std::string>{"number 1.5", "integer 2", "integer 3", "absent", "null"}));
        }
    }
}

TEST_F(InMemoryClientTest, ScriptedQueryAnswers)
{
    memory_.addObject("Data", {{"order", Value(1)}});
    // Scripted answers are used up one per query in the order they were queued: first the failure,
    // then the empty answer, and after that real data again.
    memory_.failNextQuery(Error{Error::Kind::Server, 141, "boom"});
    memory_.answerNextQueryWithNothing();

    auto failed = find(Query("Data"));
    EXPECT_FALSE(failed.objects);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, 141);

    auto nothing = find(Query("Data"));
    EXPECT_FALSE(nothing.objects);
    EXPECT_FALSE(nothing.error);

    auto normal = find(Query("Data"));
    ASSERT_TRUE(normal.objects);
    EXPECT_EQ(normal.objects->size(), 1u);
}

TEST_F(InMemoryClientTest, BadQueriesFailWithoutReachingTheService)
{
    // Each Query is copied by value. The four cases are: a slash in the class name, an empty class
    // name, a negative limit, and a comma inside a sort key.
    for (Query query :
         {Query("Da/ta"), Query(""), Query("Data").limit(-1), Query("Data").orderByAscending("a,b")}) {
        auto found = find(query);
        EXPECT_FALSE(found.objects);
        ASSERT_TRUE(found.error);
        EXPECT_EQ(found.error->kind, Error::Kind::InvalidRequest) << found.error->message;
    }
    // No rejected query is logged, which shows validation happens before the service is asked.
    EXPECT_TRUE(memory_.queries().empty());
}

TEST_F(InMemoryClientTest, FeedbackWithEmptyACLIsStoredButNeverQueried)
{
    Object feedback("Feedback");
    feedback.set("feedback", Value("Nice app"));
    feedback.set("basicDeviceData", Value("x86_64 1.0"));
    // An explicitly empty ACL grants nobody read access.
    feedback.setACL(ACL());
    std::optional<bool> success;
    std::optional<Error> error;
    feedback.saveInBackground([&](bool ok, std::optional<Error> e) {
        EXPECT_TRUE(main_.queue().isMainThread());
        success = ok;
        error = e;
    });
    EXPECT_FALSE(success) << "the completion ran inside the call";
    main_.runUntilIdle();
    ASSERT_EQ(success, true);
    EXPECT_FALSE(error);
    // The objectId and createdAt are filled in from the service's answer before the completion
    // runs.
    ASSERT_TRUE(feedback.objectId());
    EXPECT_TRUE(feedback.createdAt());

    ASSERT_EQ(memory_.savedObjects().size(), 1u);
    const ObjectRecord saved = memory_.savedObjects()[0];
    EXPECT_EQ(saved.className, "Feedback");
    EXPECT_EQ(saved.acl, ACL());
    EXPECT_EQ(saved.values.count("email"), 0u);
    // The record is stored, but the query below returns nothing because the empty ACL denies
    // reads.
    EXPECT_EQ(memory_.objects("Feedback").size(), 1u);

    auto found = find(Query("Feedback"));
    ASSERT_TRUE(found.objects);
    EXPECT_TRUE(found.objects->empty());
}

TEST_F(InMemoryClientTest, SavedObjectsAreReadableOnlyWithPublicRead)
{
    // An Object with no ACL set is saved private, so only the public-read object comes back from
    // the query, although both are stored.
    Object privateByDefault("Notes");
    Object open("Notes");
    ACL everyone;
    everyone.setPublicReadAccess(true);
    open.setACL(everyone);
    // Neither save passes a completion; the work still runs only when the queue is drained.
    privateByDefault.saveInBackground();
    open.saveInBackground();
    main_.runUntilIdle();
    auto found = find(Query("Notes"));
    ASSERT_TRUE(found.objects);
    ASSERT_EQ(found.objects->size(), 1u);
    EXPECT_EQ(found.objects->at(0).objectId(), open.objectId());
    EXPECT_EQ(memory_.objects("Notes").size(), 2u);
}

TEST_F(InMemoryClientTest, FailedSaveLeavesTheObjectUnsaved)
{
    // The next save fails, so the completion gets false with an error, no objectId is assigned and
    // nothing is stored.
    memory_.failNextSave();
    Object object("Feedback");
    std::optional<bool> success;
    std::optional<Error> error;
    object.saveInBackground([&](bool ok, std::optional<Error> e) {
        success = ok;
        error = e;
    });
    main_.runUntilIdle();
    EXPECT_EQ(success, false);
    EXPECT_TRUE(error);
    EXPECT_FALSE(object.objectId());
    EXPECT_TRUE(memory_.objects("Feedback").empty());
}

TEST_F(InMemoryClientTest, CopiesOfAnObjectShareItsRecord)
{
    Object object("Feedback");
    // Copies share one underlying record, so a set, a remove or the objectId from a save made
    // through one copy is visible through the other.
    Object copy = object;
    copy.set("feedback", Value("x"));
    EXPECT_EQ(object.get("feedback"), Value("x"));
    object.saveInBackground();
    main_.runUntilIdle();
    EXPECT_TRUE(copy.objectId());
    EXPECT_EQ(copy.objectId(), object.objectId());
    copy.remove("feedback");
    EXPECT_FALSE(object.get("feedback"));
    // "objectId" is a reserved key and an empty key is refused; both throw instead of being
    // stored.
    EXPECT_THROW(object.set("objectId", Value("x")), std::invalid_argument);
    EXPECT_THROW(object.set("", Value("x")), std::invalid_argument);
}

TEST_F(InMemoryClientTest, FileDataAndScriptedFetches)
{
    // Registers the bytes with the service and returns a File that can be stored as a field value
    // and fetched later.
    File file = memory_.addFile("a.jpg", {1, 2, 3});
    memory_.addObject("Data", {{"image", Value(file)}});
    auto found = find(Query("Data"));
    ASSERT_TRUE(found.objects && found.objects->size() == 1);
    std::optional<File> image = found.objects->at(0).get("image")->asFile();
    ASSERT_TRUE(image);

    struct Fetched {
        int calls = 0;
        std::optional<std::vector<std::uint8_t>> data;
        std::optional<Error> error;
    };
    // Follows the same deferred, exactly-once completion checks as find.
    auto fetch = [&](const File& f) {
        Fetched fetched;
        f.getDataInBackground([&](auto data, auto error) {
            EXPECT_TRUE(main_.queue().isMainThread());
            ++fetched.calls;
            fetched.data = std::move(data);
            fetched.error = std::move(error);
        });
        EXPECT_EQ(fetched.calls, 0);
        main_.runUntilIdle();
        EXPECT_EQ(fetched.calls, 1);
        return fetched;
    };

    auto normal = fetch(*image);
    EXPECT_EQ(normal.data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(normal.error);

    // Queued in this order, so the first fetch below fails and the second gets neither data nor an
    // error.
    memory_.failNextFetch();
    memory_.answerNextFetchWithNoData();
    auto failed = fetch(*image);
    EXPECT_FALSE(failed.data);
    EXPECT_TRUE(failed.error);
    auto empty = fetch(*image);
    EXPECT_FALSE(empty.data);
    EXPECT_FALSE(empty.error);

    auto missing = fetch(File("b.jpg", "memory://files/none/b.jpg"));
    EXPECT_FALSE(missing.data);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, 404);
    // Every fetch is logged, including the failed, the empty and the unknown one, giving four in
    // total.
    EXPECT_EQ(memory_.fetchedFiles().size(), 4u);
}

} // namespace
} // namespace backend
