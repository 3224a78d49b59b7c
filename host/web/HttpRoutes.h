// The web server's routes: a handler per method and path. A GET route also
// answers HEAD (the transport sends no body then).
#pragma once

#include "HttpMessage.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace Web {

using HttpHandler = std::function<void(HttpRequest const&, HttpResponse&)>;

class HttpRoutes {
public:
    void get(std::string path, HttpHandler handler)
    {
        m_routes[{ "GET", std::move(path) }] = std::move(handler);
    }
    void post(std::string path, HttpHandler handler)
    {
        m_routes[{ "POST", std::move(path) }] = std::move(handler);
    }
    // nullptr when no route takes this method and path.
    HttpHandler const* find(std::string_view method, std::string_view path) const
    {
        auto found = m_routes.find({ std::string(method == "HEAD" ? "GET" : method), std::string(path) });
        return found == m_routes.end() ? nullptr : &found->second;
    }

private:
    std::map<std::pair<std::string, std::string>, HttpHandler> m_routes;
};

}
