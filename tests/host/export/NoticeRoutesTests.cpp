// The advance notice on the page's routes: the setting read and changed
// (and refused when malformed), the notices on the board listed and
// dismissed, all behind the page's token.
#include "ExportTestSupport.h"
#include "ServedExport.h"

#include <AdvanceNotice.h>
#include <NoticeBoard.h>

namespace {

using namespace ExportTest;

// Drives the advance notice routes of a running server over HTTP, then compares the answers with
// what the state folder and the notice board hold. Reads carry just the page's bearer, while
// changes take their headers from page_change, which adds the server's own origin. The server
// keeps its state between requests, so the order of the requests in a test is part of what it
// checks.
WebTest::Headers page_change(Served<PhoneWithDues> const& served)
{
    auto headers = served.with_token();
    headers.push_back({ "Origin", "http://127.0.0.1:" + std::to_string(served.server.port()) });
    return headers;
}

TEST(NoticeRoutes, TheSettingIsReadAndChangedFromThePage)
{
    Served<PhoneWithDues> served;
    auto off = served.client->get("/advance-notice", served.with_token());
    ASSERT_TRUE(off);
    // Nothing has been kept in this fresh folder yet, so these are the defaults: off, with three
    // days and 09:00 ready for when it is turned on.
    EXPECT_EQ(off->body, "{\"on\":false,\"days\":3,\"at\":\"09:00\"}");

    struct Case {
        char const* query;
        int status;
        char const* body;
    };
    // The cases run in order against one server. The first sends the colon percent-encoded and
    // gets 18:30 back. Turning the notice off brings back the defaults, so the last case, which
    // names no time, gets 09:00 and not the earlier 18:30. A null body means that the status alone
    // is checked.
    Case const cases[] = {
        { "?days=2&at=18%3A30", 200, "{\"on\":true,\"days\":2,\"at\":\"18:30\"}" },
        { "?days=0", 400, nullptr },
        { "?days=2&at=25:00", 400, nullptr },
        { "?days=two", 400, nullptr },
        { "?off", 200, "{\"on\":false,\"days\":3,\"at\":\"09:00\"}" },
        { "?days=7", 200, "{\"on\":true,\"days\":7,\"at\":\"09:00\"}" },
    };
    for (auto const& c : cases) {
        auto result = served.client->post(
            std::string("/advance-notice") + c.query, page_change(served), "", "text/plain");
        ASSERT_TRUE(result) << c.query;
        EXPECT_EQ(result->status, c.status) << c.query;
        if (c.body) {
            EXPECT_EQ(result->body, c.body) << c.query;
        }
    }
    EXPECT_EQ(Export::kept_advance_notice(served.folder.folder()).notice, (Export::AdvanceNotice { 7, 9, 0 }))
        << "a refused change keeps the last good one";
    EXPECT_EQ(served.client->get("/advance-notice")->status, 401);
}

TEST(NoticeRoutes, TheBoardsNoticesAreListedAndDismissed)
{
    Served<PhoneWithDues> served;
    Export::DueNotice notice;
    notice.record_oid = 4;
    notice.notice_at = date_of(2005, 5, 11, 9, 0, 0);
    notice.summary = "Power, \"mains\": 45.90 in 3 days";
    notice.body = "Due 2005-05-14 14:30";
    int changes = 0;
    // The listener holds a reference to the local counter, which is destroyed before the server,
    // so it is taken off again at the end of the test.
    served.server.notices().set_listener([&] { ++changes; });
    EXPECT_TRUE(served.server.notices().post(notice));
    EXPECT_FALSE(served.server.notices().post(notice)) << "a notice is on the board once";

    auto listed = served.client->get("/advance-notices", served.with_token());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->body,
        "{\"notices\":[{\"oid\":4,\"at\":\"20050511T0900\",\"summary\":\"Power, \\\"mains\\\": 45.90 in 3 "
        "days\",\"body\":\"Due 2005-05-14 14:30\"}]}");
    EXPECT_EQ(
        served.client->post("/advance-notices/dismiss?oid=x", page_change(served), "", "text/plain")->status,
        400);
    // A notice is named by its due's oid together with its minute, written as in the listing
    // above.
    EXPECT_EQ(
        served.client
            ->post("/advance-notices/dismiss?oid=4&at=20050511T0900", page_change(served), "", "text/plain")
            ->status,
        204);
    EXPECT_TRUE(served.server.notices().notices().empty());
    // One change for the accepted post and one for the dismissal. The repeated post and the
    // malformed dismissal don't count.
    EXPECT_EQ(changes, 2);
    served.server.notices().set_listener({});
}

}
