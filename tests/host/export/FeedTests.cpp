// The calendar feed and the folder's kept calendar: the feed's own token and
// where it is refused, its address for the page and its renewal, events that
// read the same until their due changes, UIDs that differ between phones,
// and the whole calendar read by a real iCalendar parser.
#include "ExportTestSupport.h"
#include "ServedExport.h"

#include <FeedAccess.h>
#include <FeedToken.h>
#include <KeptCalendar.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace {

using namespace ExportTest;

// Runs the calendar export in two ways: over HTTP against a running server, and by direct calls on
// a state folder. Both start from the two dues of bills(), a reminded one with oid 4 and a plain
// one with oid 9, in that order, which the tests later rely on by index. The feed tests take the
// token from the server's own state folder, put it in the query and look at status, headers and
// body. The KeptCalendar tests vary the folder and the moment of export to show what is remembered
// between exports. Where the meaning of a calendar counts more than its bytes, the text goes
// through an outside parser, which gives three calendar lines followed by one line for each due.
Export::DueReading bills()
{
    Export::DueReading reading;
    reading.dues.push_back(make_due({ .title = "Phone, \"mobile\"",
        .date = date_of(2005, 5, 14, 14, 30, 0),
        .amount = 45.9,
        .remind = 1,
        .oid = 4 }));
    reading.dues.push_back(make_due({ .title = "Rent", .date = date_of(2005, 6, 1, 9, 0, 0), .oid = 9 }));
    return reading;
}

// Reads the token out of the state folder rather than from the server object, so a call after a
// renewal gives the new token. KeepExisting matters here: looking at the token must not replace
// it, or the addresses a test built earlier would stop working.
std::string feed_token(std::filesystem::path const& folder)
{
    return Export::kept_feed_token(folder, Export::FeedTokenRenewal::KeepExisting).token;
}

// The token goes into the query as it is, without percent-encoding. Tests also pass the page's
// token or an altered one through here to build addresses that must be refused.
std::string feed_path_with(std::string const& token)
{
    return std::string(Export::feed_path) + "?token=" + token;
}

// The lines that the icalendar library reads out of `calendar`.
std::vector<std::string> parsed_by_icalendar(std::string const& calendar, std::filesystem::path const& folder)
{
    // The name is fixed, so a second call with the same folder overwrites the first calendar. That
    // does no harm, as the parser has finished with the file before this function returns.
    auto file = folder / "parsed.ics";
    // The stream is a temporary and closes at the end of the statement, so the whole calendar is
    // on disk before the parser starts. Binary mode keeps the calendar's line endings as they are.
    std::ofstream(file, std::ios::binary) << calendar;
    // The script's path is a string literal from the build, joined to its neighbours by the
    // compiler. Sending stderr into the pipe makes a Python error arrive among the lines, where
    // the failure message below can quote the last one.
    std::string command = "/usr/bin/python3 " VANTREL_READ_CALENDAR " '" + file.string() + "' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    std::array<char, 4096> buffer {};
    // One read takes at most 4095 characters, and a longer line would come in as several entries.
    // The tests find events by index, so the parser's lines have to stay shorter than that.
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) {
        std::string line = buffer.data();
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    // pclose waits for the command and gives its wait status, which is zero when the parser exited
    // normally with code 0. A failure is recorded but the lines are still returned, so callers
    // check their number before indexing.
    EXPECT_EQ(::pclose(pipe), 0)
        << "the iCalendar parser refused the calendar (is python3-icalendar there?): "
        << (lines.empty() ? "" : lines.back());
    return lines;
}

TEST(CalendarFeed, TheFeedTokenOpensTheFeedAndNothingElse)
{
    Served<PhoneWithDues> served;
    served.phone.set(bills());
    std::string feed = feed_token(served.folder.folder());
    ASSERT_FALSE(feed.empty());
    // If both tokens were equal, the refusals below would say nothing about keeping the feed apart
    // from the page.
    ASSERT_NE(feed, served.server.token());

    auto opened = served.client->get(feed_path_with(feed));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, 200) << opened->body;
    EXPECT_EQ(opened->header("Content-Type"), "text/calendar; charset=utf-8");
    EXPECT_NE(opened->body.find("SUMMARY:Rent"), std::string::npos);

    // Every other route, with the feed's token presented in each way a
    // client could.
    struct Route {
        char const* method;
        char const* path;
    };
    Route const routes[]
        = { { "GET", "/events" }, { "GET", "/export.ics" }, { "GET", "/export.csv" }, { "GET", "/frame.png" },
              { "GET", "/calendar-feed" }, { "POST", "/calendar-feed/renew" }, { "POST", "/input" } };
    // The server's own origin goes with each request, the two POST routes included, so that the
    // 401 expected below is about the token and not about where the request came from.
    WebTest::Headers const origin { { "Origin",
        "http://127.0.0.1:" + std::to_string(served.server.port()) } };
    for (auto const& route : routes) {
        // Seven routes times two ways of presenting the token make fourteen requests. The headers
        // are built afresh for each, so a bearer from one round can't leak into the next, which
        // has the token in its query.
        for (bool as_bearer : { true, false }) {
            WebTest::Headers headers = origin;
            std::string path = route.path;
            if (as_bearer)
                headers.push_back({ "Authorization", "Bearer " + feed });
            else
                path += "?token=" + feed;
            auto result = std::string(route.method) == "GET"
                ? served.client->get(path, headers)
                : served.client->post(path, headers, "{}", "application/json");
            ASSERT_TRUE(result) << route.path;
            EXPECT_EQ(result->status, 401) << route.method << " " << path << (as_bearer ? " as bearer" : "");
        }
    }
}

// Covers the reverse of the test above: the page's token, however presented, does not open the
// feed, and the feed's own token counts in the query alone. It then goes on to the method, the
// token file's mode and what the page is told when that mode is wrong. The mode change comes last
// because the feed's token is refused from then on.
TEST(CalendarFeed, TheFeedRefusesEverythingButItsOwnToken)
{
    Served<PhoneWithDues> served;
    served.phone.set(bills());
    std::string feed = feed_token(served.folder.folder());
    std::string page = served.server.token();
    struct Case {
        char const* name;
        std::string path;
        WebTest::Headers headers;
        int status;
    };
    // The altered token drops the first character and appends a zero, so it keeps the right length
    // and fails on its content. It is paired with a valid page bearer to show that a good header
    // does not make up for a bad query. The foreign host is answered with 403 although its token
    // is right.
    std::vector<Case> const cases {
        { "no token", std::string(Export::feed_path), {}, 401 },
        { "the page's token as bearer", std::string(Export::feed_path),
            { { "Authorization", "Bearer " + page } }, 401 },
        { "the page's token in the address", feed_path_with(page), {}, 401 },
        { "the page's token beside a wrong one", feed_path_with(feed.substr(1) + "0"),
            { { "Authorization", "Bearer " + page } }, 401 },
        { "the feed's token as bearer only", std::string(Export::feed_path),
            { { "Authorization", "Bearer " + feed } }, 401 },
        { "a foreign host", feed_path_with(feed), { { "Host", "evil.example:80" } }, 403 },
    };
    for (auto const& c : cases) {
        auto result = served.client->get(c.path, c.headers);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        // The body is checked besides the status, as a refusal that still carried the calendar
        // would give the dues away.
        EXPECT_EQ(result->body.find("BEGIN:VCALENDAR"), std::string::npos) << c.name;
    }
    // Both the token and the origin are right here, which leaves the method as the reason for the
    // refusal.
    auto posted = served.client->post(feed_path_with(feed),
        { { "Origin", "http://127.0.0.1:" + std::to_string(served.server.port()) } }, "x", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405) << "read-only";

    struct stat info { };
    ASSERT_EQ(::stat(Export::feed_token_path(served.folder.folder()).c_str(), &info), 0);
    // The mask removes the file type bits that stat puts in the same field, leaving the
    // permissions: read and write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A token others could have read is no secret any more: refused, and
    // the page says why instead of showing it.
    ::chmod(Export::feed_token_path(served.folder.folder()).c_str(), 0644);
    EXPECT_EQ(served.client->get(feed_path_with(feed))->status, 401);
    auto shown = served.client->get("/calendar-feed", served.with_token());
    ASSERT_TRUE(shown);
    // The page's own token was accepted, so this is not a 401: the caller may ask, but the server
    // can't give a usable answer. The reason is in the body and the token is not.
    EXPECT_EQ(shown->status, 500);
    EXPECT_NE(shown->body.find("its mode is not 0600"), std::string::npos) << shown->body;
    EXPECT_EQ(shown->body.find(feed), std::string::npos);
}

TEST(CalendarFeed, IsServedOnlyOnTheFoldersUsualPort)
{
    // The fixture gives the server a feed port other than the one it listens on: the next number
    // up, or 1 when the listening port is 65535.
    Served<PhoneWithDues> served(FeedPort::Another);
    served.phone.set(bills());
    auto result = served.client->get(feed_path_with(feed_token(served.folder.folder())));
    ASSERT_TRUE(result);
    // The token is the right one, so 404 rather than 401 shows that the feed is absent on this
    // port, not merely closed to this caller. The page can still ask about it and is told that it
    // isn't served.
    EXPECT_EQ(result->status, 404);
    auto shown = served.client->get("/calendar-feed", served.with_token());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body.find("\"served\":false"), std::string::npos) << shown->body;
}

TEST(CalendarFeed, ThePageShowsTheAddressAndARenewalEndsTheOldOne)
{
    Served<PhoneWithDues> served;
    served.phone.set(bills());
    auto shown = served.client->get("/calendar-feed", served.with_token());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200);
    std::string old_token = feed_token(served.folder.folder());
    EXPECT_NE(shown->body.find(Export::feed_address(served.server.port(), old_token)), std::string::npos)
        << shown->body;
    EXPECT_NE(shown->body.find("\"served\":true"), std::string::npos);

    // A renewal changes state, so the request carries the page's bearer and the server's origin
    // together.
    WebTest::Headers page = served.with_token();
    page.push_back({ "Origin", "http://127.0.0.1:" + std::to_string(served.server.port()) });
    auto renewed = served.client->post("/calendar-feed/renew", page, "", "text/plain");
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->status, 200);
    std::string new_token = feed_token(served.folder.folder());
    EXPECT_NE(new_token, old_token);
    EXPECT_NE(renewed->body.find(new_token), std::string::npos);
    // The old address has to fail at once, in the same running server, and the new one has to work
    // without a restart.
    EXPECT_EQ(served.client->get(feed_path_with(old_token))->status, 401);
    EXPECT_EQ(served.client->get(feed_path_with(new_token))->status, 200);
    EXPECT_EQ(served.client->get("/events?x=1", { { "Authorization", "Bearer wrong" } })->status, 401);
    EXPECT_EQ(served.server.token(), served.with_token()[0].second.substr(7)) << "the page's token stays";
}

TEST(CalendarFeed, TwoFetchesAreTheSameUntilADueChanges)
{
    Served<PhoneWithDues> served;
    // The reading is kept in a local variable because the phone holds its own copy. A later change
    // to it takes effect when set() is called again.
    auto reading = bills();
    served.phone.set(reading);
    std::string path = feed_path_with(feed_token(served.folder.folder()));
    auto first = served.client->get(path);
    auto second = served.client->get(path);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, second->body);
    auto download = served.client->get("/export.ics", served.with_token());
    EXPECT_EQ(download->body, first->body) << "the download is the same calendar";
    // A calendar that polls with the tag it was given is told nothing
    // changed, until something did.
    std::string tag = first->header("ETag");
    ASSERT_FALSE(tag.empty());
    auto unchanged = served.client->get(path, { { "If-None-Match", tag } });
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.empty());

    reading.dues[1].due.amount = 800;
    served.phone.set(reading);
    // The old tag is sent again on purpose: the 200 and the new tag show that it no longer
    // matches.
    auto changed = served.client->get(path, { { "If-None-Match", tag } });
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200) << "the due changed";
    EXPECT_NE(changed->header("ETag"), tag);
    auto before = parsed_by_icalendar(first->body, served.folder.outside());
    auto after = parsed_by_icalendar(changed->body, served.folder.outside());
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[3], before[3]) << "the unchanged due";
    EXPECT_NE(after[4], before[4]);
    EXPECT_NE(after[4].find("|1|"), std::string::npos) << "its sequence counts the change: " << after[4];
}

TEST(KeptCalendar, ARealParserReadsItAndTwoPhonesNeverShareAUid)
{
    TemporaryStateFolder first;
    TemporaryStateFolder second;
    // Only the first folder gets an advance notice, three days ahead at 09:00. An empty string is
    // the success result.
    ASSERT_EQ(Export::keep_advance_notice(first.folder(), Export::AdvanceNotice { 3, 9, 0 }), "");
    auto reading = bills();
    auto now = date_of(2024, 3, 9, 8, 7, 6);
    auto one = Export::export_calendar(first.folder(), reading.dues, Export::Coverage::EveryDue, now);
    auto other = Export::export_calendar(second.folder(), reading.dues, Export::Coverage::EveryDue, now);
    ASSERT_EQ(one.error, "");
    ASSERT_EQ(other.error, "");
    auto lines = parsed_by_icalendar(one.text, first.outside());
    auto other_lines = parsed_by_icalendar(other.text, second.outside());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "name Vantrel dues");
    EXPECT_EQ(lines[1], "calname Vantrel dues");
    EXPECT_EQ(lines[2], "refresh PT15M");
    EXPECT_TRUE(lines[3].starts_with("event due-4@")) << lines[3];
    // The fields after the UID are sequence, stamp, start, alarms and summary. The first alarm is
    // at the due time itself. The second is the advance notice: from 14:30 back to 09:00 is 5
    // hours 30 minutes, and three more days give -P3DT5H30M.
    EXPECT_NE(lines[3].find("|0|20240309T080706Z|20050514T143000|P0D,-P3DT5H30M|Phone, \"mobile\": 45.90"),
        std::string::npos)
        << lines[3];
    EXPECT_NE(lines[4].find("||Rent: 750.00"), std::string::npos) << "no reminder, no alarm: " << lines[4];
    ASSERT_EQ(other_lines.size(), 5u);
    // Starts at 3 because the calendar lines before it are the same for both phones. The text up
    // to the first bar holds the UID, and it must not turn up in the other phone's line for the
    // same due.
    for (size_t i = 3; i < 5; ++i) {
        std::string uid = lines[i].substr(0, lines[i].find('|'));
        EXPECT_EQ(other_lines[i].find(uid), std::string::npos) << uid << " on both phones";
    }

    struct stat info { };
    ASSERT_EQ(::stat((first.folder() / "device-id").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The moment passed in is months later, yet the text is the same to the byte: the stamps come
    // from what the first export left in the folder, not from the clock.
    auto again = Export::export_calendar(
        first.folder(), reading.dues, Export::Coverage::EveryDue, date_of(2025, 1, 1));
    EXPECT_EQ(again.text, one.text);
}

TEST(KeptCalendar, AMonthKeepsTheOtherDuesStampsAndDamagedStampsAreMadeAnew)
{
    TemporaryStateFolder state;
    auto reading = bills();
    // Each export below is given a different moment, so a stamp that was wrongly made anew would
    // show as a difference in the text.
    auto first = Export::export_calendar(
        state.folder(), reading.dues, Export::Coverage::EveryDue, date_of(2024, 1, 1));
    // Only June's due: May's stamp must survive for the next whole export.
    Export::export_calendar(
        state.folder(), std::span(reading.dues).subspan(1), Export::Coverage::SomeDues, date_of(2024, 2, 2));
    auto whole = Export::export_calendar(
        state.folder(), reading.dues, Export::Coverage::EveryDue, date_of(2024, 3, 3));
    EXPECT_EQ(whole.text, first.text);

    // Damaged stamps can be made again, so the export goes on without an error and takes the
    // current moment. The expected stamp ends in 093000Z because date_of falls back to 09:30 when
    // no time is given.
    std::ofstream(state.folder() / "calendar-stamps", std::ios::trunc) << "garbage\n";
    auto remade = Export::export_calendar(
        state.folder(), reading.dues, Export::Coverage::EveryDue, date_of(2024, 4, 4));
    EXPECT_EQ(remade.error, "");
    EXPECT_NE(remade.text.find("DTSTAMP:20240404T093000Z"), std::string::npos);

    // A damaged identifier is treated more strictly than damaged stamps: there is no calendar at
    // all, and the error names the file to look at.
    std::ofstream(state.folder() / "device-id", std::ios::trunc) << "not an identifier\n";
    auto refused = Export::export_calendar(
        state.folder(), reading.dues, Export::Coverage::EveryDue, date_of(2024, 5, 5));
    EXPECT_TRUE(refused.text.empty()) << "a damaged identifier is reported, never replaced";
    EXPECT_NE(refused.error.find("device-id"), std::string::npos) << refused.error;
}

}
