// GET /export.ics and /export.csv: the device's dues as an iCalendar or CSV
// download (the CSV with the spreadsheet formula guard), read through the
// phone's DueSource.
#include "ExportRoutes.h"

#include "DueSource.h"
#include "HttpRoutes.h"
#include "PhoneLink.h"

#include <ExportMonth.h>
#include <KeptCalendar.h>
#include <Spreadsheet.h>

#include <memory>

namespace Web {

namespace {

    enum class Format {
        Calendar,
        Spreadsheet,
    };

    void set_download_headers(HttpResponse& response, std::string const& file_name)
    {
        response.set_header("Content-Disposition", "attachment; filename=\"" + file_name + "\"");
        set_private_data_headers(response);
    }

    void answer(HttpResponse& response, int status, std::string const& text)
    {
        response.status = status;
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Cache-Control", "no-store");
        response.set_content(text, "text/plain; charset=utf-8");
    }

    // Checks the request, then the source, then reads the dues; each failure answers at once in
    // plain text, before any download header is set.
    void serve(DueSource* source, std::filesystem::path const& folder, Format format,
        HttpRequest const& request, HttpResponse& response)
    {
        std::optional<Export::Month> month;
        std::string month_text;
        // No month means every due; a month that does not parse is refused rather than taken as
        // absent.
        if (request.has_query("month")) {
            month_text = request.query_value("month");
            month = Export::parse_month(month_text);
            if (!month)
                return answer(response, 400, "Bad request: month must look like 2005-05.\n");
        }
        // Only the calendar needs the folder, so the CSV is still served without one.
        if (!source || (format == Format::Calendar && folder.empty()))
            return answer(response, 503, "The phone offers no dues to export.\n");
        auto reading = source->read_dues();
        if (reading.error)
            return answer(response, 500, "The dues could not be read: " + *reading.error + "\n");
        auto dues = Export::dues_in_month(reading.dues, month);
        // month_text passed parse_month: digits and a dash only.
        std::string file_name = "vantrel-dues" + (month ? "-" + month_text : std::string());
        // For month=2005-05 the name is vantrel-dues-2005-05 plus the extension; without a month
        // it is vantrel-dues.
        if (format == Format::Calendar) {
            // A month's dues are only part of the store, and the calendar is told so through the
            // coverage.
            auto calendar = Export::export_calendar(folder, dues,
                month ? Export::Coverage::SomeDues : Export::Coverage::EveryDue, Export::host_utc_now());
            // Empty text is the sign of failure, and the reason is then in calendar.error.
            if (calendar.text.empty())
                return answer(response, 500, "The calendar could not be made: " + calendar.error + "\n");
            set_download_headers(response, file_name + ".ics");
            response.set_content(std::move(calendar.text), "text/calendar; charset=utf-8");
        } else {
            set_download_headers(response, file_name + ".csv");
            response.set_content(Export::write_csv(dues, Export::FormulaGuard::Guarded),
                "text/csv; charset=utf-8; header=present");
        }
    }

}

// set_header replaces an earlier value, so a caller that needs another Cache-Control, as the feed
// does, must set it after this call.
void set_private_data_headers(HttpResponse& response)
{
    response.set_header("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Cache-Control", "no-store");
}

// Carries the reading from the device's thread back to the calling one. The optional stays empty
// until the work has run, which tells a device that stopped from a reading that itself reports an
// error.
Export::DueReading read_dues_through(std::function<void(std::function<void()>)> const& run_on_device)
{
    // Shared, so that work left queued on a device that stopped refers to
    // nothing that is gone.
    auto result = std::make_shared<std::optional<Export::DueReading>>();
    // The lambda holds its own share of `result`, not a reference to this call's locals.
    run_on_device([result] { *result = Export::read_stored_dues(); });
    if (!*result) {
        Export::DueReading stopped;
        stopped.error = "the phone has stopped";
        return stopped;
    }
    return std::move(**result);
}

// The handlers keep a plain pointer into `phone`, so it must outlive the routes, while the folder
// is copied into each. A phone that is no DueSource gives a null pointer; the routes are still
// installed and answer 503.
void install_export_routes(HttpRoutes& routes, PhoneLink& phone, std::filesystem::path const& state_folder)
{
    DueSource* source = dynamic_cast<DueSource*>(&phone);
    routes.get("/export.ics", [source, state_folder](HttpRequest const& request, HttpResponse& response) {
        serve(source, state_folder, Format::Calendar, request, response);
    });
    routes.get("/export.csv", [source, state_folder](HttpRequest const& request, HttpResponse& response) {
        serve(source, state_folder, Format::Spreadsheet, request, response);
    });
}

}
