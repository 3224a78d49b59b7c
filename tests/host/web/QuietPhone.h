// A phone for the web server's tests and benchmarks that shows no frame,
// takes every key and input and never ends: what is measured or checked is
// the server alone.
#pragma once

#include <PhoneLink.h>

#include <memory>

namespace WebTest {

class QuietPhone : public Web::PhoneLink {
public:
    std::shared_ptr<Web::PhoneFrame const> wait_for_frame(uint64_t, std::chrono::milliseconds) override
    {
        return nullptr;
    }
    bool apply_input(std::vector<Web::PageInput> const&) override { return true; }
    std::optional<std::string> ended() const override { return std::nullopt; }
};

}
