// Ends the connections a server accepted, by their local port: the HTTP
// library's stop leaves a connection that idles between two requests open
// until its keep-alive time has passed, so a page left open held the phone
// from stopping for seconds.
#pragma once

namespace Web {

// Shuts down (without closing: the descriptors stay the server's) every TCP
// socket of this process whose local port is `port`, except listening ones.
// Their threads then see the end of the stream and finish.
void shut_down_accepted_connections(int port);

}
