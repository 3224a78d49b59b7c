# Reads an iCalendar file with the icalendar library (Debian's
# python3-icalendar), as a calendar program would, and prints what the
# tests check, one line each: the calendar's name, its refresh interval, and
# per event "event UID|SEQUENCE|DTSTAMP|DTSTART|TRIGGER,...|SUMMARY" with the
# values as the parser decoded them. Exits 1 with the parser's complaint
# when the file does not parse.
import sys

import icalendar

with open(sys.argv[1], "rb") as f:
    data = f.read()
try:
    calendar = icalendar.Calendar.from_ical(data)
except Exception as error:  # the parser's own complaint, whatever its kind
    print("does not parse: %s" % error, file=sys.stderr)
    sys.exit(1)

print("name %s" % calendar.get("NAME", ""))
print("calname %s" % calendar.get("X-WR-CALNAME", ""))
print("refresh %s" % calendar.get("REFRESH-INTERVAL", ""))
for event in calendar.walk("VEVENT"):
    alarms = [str(icalendar.vDuration(a.decoded("TRIGGER")).to_ical(), "ascii") for a in event.walk("VALARM")]
    print("event %s|%d|%s|%s|%s|%s" % (
        event["UID"],
        int(event["SEQUENCE"]),
        event.decoded("DTSTAMP").strftime("%Y%m%dT%H%M%SZ"),
        event.decoded("DTSTART").strftime("%Y%m%dT%H%M%S"),
        ",".join(alarms),
        event["SUMMARY"]))
