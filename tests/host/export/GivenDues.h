// A source of dues whose reading a test sets, for whatever reads the dues
// as the page's server does (the downloads, the feed, the advance notices).
#pragma once

#include <DueSource.h>

#include <mutex>

namespace ExportTest {

class GivenDues : public Web::DueSource {
public:
    Export::DueReading read_dues() override
    {
        std::lock_guard lock(m_mutex);
        return m_reading;
    }
    void set(Export::DueReading reading)
    {
        std::lock_guard lock(m_mutex);
        m_reading = std::move(reading);
    }

private:
    std::mutex m_mutex;
    Export::DueReading m_reading;
};

}
