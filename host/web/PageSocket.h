// One open page's WebSocket: first the two proofs of the session token
// (PageProof.h), then the phone's frames and its end to the page, and the
// page's input batches and download requests to the phone. Text messages
// from the page, one verb on the first line:
//
//     hello NONCE                     opens the proof
//     proof PROOF                     the page's proof, after the server's
//     input\nCHANNEL SEQ\nLINES...    an input batch (InputChannel.h)
//     request METHOD PATH\nBODY       one of the page's data routes (the
//                                     downloads, the calendar feed, the notices)
//
// and from the server: JSON texts {"challenge","proof"}, {"welcome"},
// {"input","status"} for each batch, {"ended"} when the phone goes off; and
// binary messages that begin with one letter, "F" a frame, "D" the answer
// to a request (in the order asked), then a 4-byte big-endian length of a JSON head, the head and the
// bytes (the frame's PNG, the file).
//
// Nothing but the proofs is taken before the page has proved the token, and
// a page that does not prove it within a few seconds is let go.
#pragma once

#include "FrameBroadcast.h"
#include "HttpMessage.h"
#include "WebSocketCodec.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Web {

// The frame and end messages every page's socket sends alike.
std::string page_frame_message(std::string const& head_json, std::string_view png);
std::string page_end_message(std::string_view reason_json);

struct PageSocketHost {
    // The key the page must prove for `origin`, from the token of now.
    std::function<std::string(std::string_view origin)> origin_key;
    FrameBroadcast* frames { nullptr }; // its events are whole WebSocket frames
    // Applies one input batch's text; returns the status a POST /input would
    // answer with.
    std::function<int(std::string_view batch)> input;
    // One of the page's data routes, as it answers; the host refuses what
    // the page may not ask for on its socket.
    std::function<HttpResponse(std::string const& method, std::string const& path, std::string body)> request;
    // The socket's proof held and it is now the page's (or it is gone).
    std::function<void(class PageSocket&)> joined;
    std::function<void(class PageSocket&)> left;
};

class PageSocket {
public:
    // `origin`: the page's origin, already checked to be this server's.
    PageSocket(UpgradedConnection&, std::string origin, PageSocketHost const&);
    PageSocket(PageSocket const&) = delete;
    PageSocket& operator=(PageSocket const&) = delete;

    // Runs the socket until it closes, on the connection's own thread.
    void run();
    // Closes it with `code` and a reason the page may show: from any thread.
    void close(WebSocket::CloseCode, std::string_view reason);
    void close(uint16_t code, std::string_view reason);

private:
    enum class Stage {
        Hello,
        Proof,
        Page,
        Closing,
    };
    void take(WebSocket::Message&);
    void take_text(std::string_view);
    bool send(std::string const& bytes);
    void send_frames();

    UpgradedConnection& m_connection;
    std::string const m_origin;
    PageSocketHost const& m_host;
    Stage m_stage { Stage::Hello };
    std::string m_page_nonce;
    std::string m_server_nonce;
    std::string m_key;
    std::mutex m_send_mutex;
    std::atomic<bool> m_closing { false };
    FrameBroadcast::Subscription* m_subscription { nullptr };
};

}
