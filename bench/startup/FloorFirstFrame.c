/* The floor of a start to first frame: what a C program linked with the
 * phone's own libraries (SQLite, Cairo, Pango, fontconfig) must do at the
 * least to show the same first screen. It opens the phone's store file,
 * walks the due database in due-date order through the store's own index,
 * reads each record's title, date, amount and paid mark, sums the month's
 * Total and Unpaid, and paints the rows that fit and the two totals into an
 * image the size of the phone's screen, with the phone's default face set up
 * as the phone sets it up (its font files alone, no host configuration).
 *   bench_floor_first_frame STORE-FILE YEAR MONTH
 * Prints the month's row count; exits 1 when the store cannot be walked. */
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sqlite3.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The due database as the program creates it. */
static const char due_database[] = "Orlowen_Vantrel_DB";
enum {
    prop_title = 0x00CA001F,
    prop_due_date = 0x00CB0040,
    prop_amount = 0x00CD0005,
    prop_paid = 0x00D00003,
    type_string = 31,
    type_blob = 65,
};

enum { screen_width = 176, screen_height = 220, row_height = 18, rows_shown = 9 };

typedef struct Due {
    char title[128];
    int year, month, day, hour, minute;
    double amount;
    int paid;
} Due;

static uint32_t load_u32(const unsigned char* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

static uint64_t load_u64(const unsigned char* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

/* The properties the row shows, from the store's serialised record: per
 * property its identifier, then a length and bytes or eight bytes. */
static int decode_due(const unsigned char* data, size_t size, Due* due)
{
    size_t offset = 0;
    memset(due, 0, sizeof *due);
    while (offset + 8 <= size) {
        uint32_t propid = load_u32(data + offset);
        uint32_t type = propid & 0xffff;
        offset += 4;
        if (type == type_string || type == type_blob) {
            uint32_t length = load_u32(data + offset);
            offset += 4;
            if (size - offset < length)
                return 0;
            if (propid == prop_title) {
                /* UTF-16 to the row's text, as the phone's narrow copy does. */
                size_t n = 0;
                for (uint32_t i = 0; i + 1 < length && n + 1 < sizeof due->title; i += 2) {
                    unsigned unit = data[offset + i] | (data[offset + i + 1] << 8);
                    due->title[n++] = unit < 0x80 ? (char)unit : '?';
                }
                due->title[n] = 0;
            }
            offset += length;
        } else {
            if (size - offset < 8)
                return 0;
            uint64_t value = load_u64(data + offset);
            if (propid == prop_due_date) {
                time_t seconds = (time_t)(value / 10000000u) - (time_t)11644473600;
                struct tm civil;
                gmtime_r(&seconds, &civil);
                due->year = civil.tm_year + 1900;
                due->month = civil.tm_mon + 1;
                due->day = civil.tm_mday;
                due->hour = civil.tm_hour;
                due->minute = civil.tm_min;
            } else if (propid == prop_amount) {
                memcpy(&due->amount, &value, 8);
            } else if (propid == prop_paid) {
                due->paid = (int32_t)value != 0;
            }
            offset += 8;
        }
    }
    return offset == size;
}

/* The key column of the due-date order, from the database's sort orders. */
static int due_date_column(sqlite3* db, sqlite3_int64* database)
{
    sqlite3_stmt* find = NULL;
    int slot = -1;
    if (sqlite3_prepare_v2(db, "SELECT oid, sort_specs FROM databases WHERE name = ?1", -1, &find, NULL)
        != SQLITE_OK)
        return -1;
    sqlite3_bind_text(find, 1, due_database, -1, SQLITE_STATIC);
    if (sqlite3_step(find) == SQLITE_ROW) {
        const unsigned char* sort_orders = sqlite3_column_blob(find, 1);
        int bytes = sqlite3_column_bytes(find, 1);
        *database = sqlite3_column_int64(find, 0);
        for (int i = 0; sort_orders && i + 8 <= bytes; i += 8) {
            if (load_u32(sort_orders + i) == prop_due_date)
                slot = i / 8;
        }
    }
    sqlite3_finalize(find);
    return slot;
}

static void paint_text(cairo_t* cr, PangoLayout* layout, const char* text, int x, int y)
{
    pango_layout_set_text(layout, text, -1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

/* The phone's default face: its font files in a configuration of their own. */
static PangoFontMap* phone_font_map(void)
{
    static const char* const files[] = {
        "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf",
    };
    FcConfig* empty = FcConfigCreate();
    FcConfigSetCurrent(empty);
    FcConfigDestroy(empty);
    PangoFontMap* map = pango_cairo_font_map_new();
    FcConfig* config = FcConfigCreate();
    for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i)
        FcConfigAppFontAddFile(config, (const FcChar8*)files[i]);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    return map;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: bench_floor_first_frame STORE-FILE YEAR MONTH\n");
        return 2;
    }
    int year = atoi(argv[2]);
    int month = atoi(argv[3]);

    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    /* The page cache the object store gives itself. */
    sqlite3_exec(db, "PRAGMA cache_size=-65536", NULL, NULL, NULL);
    sqlite3_int64 database = 0;
    int slot = due_date_column(db, &database);
    if (slot < 0) {
        fprintf(stderr, "no due database in %s\n", argv[1]);
        return 1;
    }
    char sql[160];
    snprintf(sql, sizeof sql, "SELECT props FROM records WHERE db = ?1 AND k%d IS NOT NULL ORDER BY k%d, oid",
        slot + 1, slot + 1);
    sqlite3_stmt* walk = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &walk, NULL) != SQLITE_OK)
        return 1;
    sqlite3_bind_int64(walk, 1, database);

    Due shown[rows_shown];
    int rows = 0;
    double total = 0, unpaid = 0;
    Due due;
    while (sqlite3_step(walk) == SQLITE_ROW) {
        if (!decode_due(sqlite3_column_blob(walk, 0), (size_t)sqlite3_column_bytes(walk, 0), &due))
            return 1;
        if (due.year != year || due.month != month)
            continue;
        if (rows < rows_shown)
            shown[rows] = due;
        ++rows;
        total += due.amount;
        if (!due.paid)
            unpaid += due.amount;
    }
    sqlite3_finalize(walk);

    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen_width, screen_height);
    cairo_t* cr = cairo_create(screen);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    PangoFontMap* map = phone_font_map();
    PangoContext* context = pango_font_map_create_context(map);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* face = pango_font_description_from_string("Liberation Sans Narrow 8");
    pango_layout_set_font_description(layout, face);
    cairo_set_source_rgb(cr, 0, 0, 0);
    char text[512];
    for (int i = 0; i < rows && i < rows_shown; ++i) {
        Due const* row = &shown[i];
        snprintf(text, sizeof text, "%.100s  %d/%d/%d %d:%02d  $%.2f", row->title, row->month, row->day,
            row->year, row->hour, row->minute, row->amount);
        paint_text(cr, layout, text, 2, 20 + i * row_height);
    }
    snprintf(text, sizeof text, "Total  : $%.2f", total);
    paint_text(cr, layout, text, 2, screen_height - 56);
    snprintf(text, sizeof text, "Unpaid: $%.2f", unpaid);
    paint_text(cr, layout, text, 2, screen_height - 40);
    cairo_surface_flush(screen);
    printf("%d\n", rows);
    /* The frame is done: like the phone, the process ends without taking
     * its drawing state apart. */
    return 0;
}
