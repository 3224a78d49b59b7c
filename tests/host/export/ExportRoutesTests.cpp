// The web page's export downloads through the real server: the token rules,
// the attachment headers, the month choice, a phone without dues to offer.
#include "ExportTestSupport.h"

#include "ServedExport.h"

namespace {

using namespace ExportTest;

// Checks the downloads over HTTP: a test starts a server around a test phone, sends a GET through
// its client and looks at status, headers and body. The phone decides the outcome: it holds a
// reading, holds a failed one, or has no dues to offer. The shared reading has one due in the last
// second of May and one at the first moment of June, so a month limit that is off by a second
// shows. The comma and quotes in the May title need different escapes in the two formats. The last
// test calls read_dues_through without a server.
Export::DueReading two_months()
{
    Export::DueReading reading;
    reading.dues.push_back(
        make_due({ .title = "May, \"rent\"", .date = date_of(2005, 5, 31, 23, 59, 59), .oid = 1 }));
    reading.dues.push_back(make_due({ .title = "June", .date = date_of(2005, 6, 1, 0, 0, 0), .oid = 2 }));
    return reading;
}

TEST(ExportRoutes, DownloadsAreAttachmentsOfTheRightType)
{
    Served<PhoneWithDues> served;
    served.phone.set(two_months());
    struct Case {
        char const* path;
        char const* content_type;
        char const* file_name;
        std::vector<char const*> present;
        std::vector<char const*> absent;
    };
    // The calendar escapes the comma and leaves the quotes alone, while the CSV puts the field in
    // quotes and doubles those inside. A chosen month both filters the dues and enters the file
    // name.
    Case const cases[] = {
        { "/export.ics", "text/calendar; charset=utf-8", "vantrel-dues.ics",
            { "BEGIN:VCALENDAR\r\n", "SUMMARY:May\\, \"rent\"", "SUMMARY:June" }, {} },
        { "/export.ics?month=2005-06", "text/calendar; charset=utf-8", "vantrel-dues-2005-06.ics",
            { "SUMMARY:June" }, { "May" } },
        { "/export.csv", "text/csv; charset=utf-8; header=present", "vantrel-dues.csv",
            { "oid,title,", "\"May, \"\"rent\"\"\"", ",June," }, {} },
        { "/export.csv?month=2005-05", "text/csv; charset=utf-8; header=present", "vantrel-dues-2005-05.csv",
            { "2005-05-31T23:59:59" }, { "June" } },
    };
    for (auto const& c : cases) {
        auto result = served.client->get(c.path, served.with_token());
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, 200) << c.path;
        EXPECT_EQ(result->header("Content-Type"), c.content_type) << c.path;
        EXPECT_EQ(result->header("Content-Disposition"),
            std::string("attachment; filename=\"") + c.file_name + "\"")
            << c.path;
        // Tells the browser to keep to the declared type instead of guessing one from the content.
        EXPECT_EQ(result->header("X-Content-Type-Options"), "nosniff");
        for (auto const* text : c.present)
            EXPECT_NE(result->body.find(text), std::string::npos) << c.path << " lacks " << text << "\n"
                                                                  << result->body;
        for (auto const* text : c.absent)
            EXPECT_EQ(result->body.find(text), std::string::npos) << c.path << " has " << text;
    }
}

TEST(ExportRoutes, TheRequestChecksComeFirst)
{
    Served<PhoneWithDues> served;
    served.phone.set(two_months());
    struct Case {
        char const* name;
        std::string path;
        WebTest::Headers headers;
        int status;
    };
    // The cases need the running server's token and port, so they are built after it has started.
    // A missing or wrong token gives 401, a foreign host gives 403 even with the right token, and
    // a bad month gives 400 once the token is accepted.
    std::vector<Case> const cases {
        { "no token", "/export.ics", {}, 401 },
        { "wrong token", "/export.csv", { { "Authorization", "Bearer wrong" } }, 401 },
        { "foreign host", "/export.csv",
            { { "Authorization", "Bearer " + served.server.token() }, { "Host", "evil.example:80" } }, 403 },
        // What another local server's page can make a browser send: the
        // token in the address, or the cookie of old.
        { "token in the address", "/export.csv?token=" + served.server.token(), {}, 401 },
        { "the old cookie", "/export.csv",
            { { "Cookie",
                "vantrel_session_" + std::to_string(served.server.port()) + "=" + served.server.token() } },
            401 },
        { "bad month", "/export.ics?month=2005-13", served.with_token(), 400 },
        { "month with text", "/export.csv?month=2005-05%22%0d%0aX:", served.with_token(), 400 },
    };
    for (auto const& c : cases) {
        auto result = served.client->get(c.path, c.headers);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        // A refused request must not carry any of the export in its body, whatever its status.
        if (c.status != 200) {
            EXPECT_EQ(result->body.find("BEGIN:VCALENDAR"), std::string::npos) << c.name;
            EXPECT_EQ(result->body.find("June"), std::string::npos) << c.name;
        }
    }
}

TEST(ExportRoutes, AFailedReadIsAnsweredNotHidden)
{
    Served<PhoneWithDues> broken;
    Export::DueReading failed;
    // The reading carries an error and no dues. It has to be told apart from an empty store, which
    // would export as a valid calendar without events.
    failed.error = "reading the due database failed (error 1392)";
    broken.phone.set(failed);
    auto result = broken.client->get("/export.ics", broken.with_token());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    // With the attachment header a browser would save the error message as if it were the
    // calendar.
    EXPECT_EQ(result->header("Content-Disposition"), "");
}

TEST(ExportRoutes, APhoneWithoutDuesToOfferAnswersUnavailable)
{
    Served<PhoneWithoutDues> plain;
    auto result = plain.client->get("/export.csv", plain.with_token());
    ASSERT_TRUE(result);
    // Differs from the 500 of a failed read: here the phone offers no dues at all, so nothing was
    // tried.
    EXPECT_EQ(result->status, 503);
}

TEST(ExportRoutes, ReadingThroughADeviceThatNoLongerRunsIsAnError)
{
    // This runner takes the work and drops it without calling it. The reading must then report an
    // error, because no dues and no error would look like an empty store.
    auto reading = Web::read_dues_through([](std::function<void()>) {});
    ASSERT_TRUE(reading.error);
    EXPECT_TRUE(reading.dues.empty());
}

}
