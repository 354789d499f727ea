// A real HTTP server on 127.0.0.1 for tests: tests/support/test_http_server.py
// run by python3 as a child process, serving a folder on an ephemeral port.
// It stops when the object is destroyed (its stdin is closed) and, whatever
// happens, after a bounded lifetime.
//
// Routes (see the script for details):
//   /<path>                 files of the folder; 404 with an HTML body when missing
//   /gzip/<path>            the file gzip-encoded when the request accepts gzip
//   /redirect/N[/<path>]    a chain of N 302 redirects ending at /<path>
//                           (default /_final: "end of redirect chain\n")
//   /status/<code>          an error status (400 to 599) with an HTML body
//   /stall?seconds=S        headers and 10 bytes of a 1000-byte body, then silence
//   /endless?seconds=S      a body without length that never ends (S seconds at most)
//   /gzipbomb?mib=N         a small gzip body that decodes to N MiB of zero bytes
//   /trickle?bytes=N&interval=S  N bytes, one every S seconds
//   /_redirect_to?location=L  302 to a local path or a file: URL
//   /_last_headers          header lines of the last request not under "/_"
//   /_requests              "GET <path>" of every request not under "/_", in order
#pragma once

#include <wx/string.h>

#include <string>
#include <sys/types.h>

namespace test {

class TestHttpServer {
public:
    // Starts serving the folder; IsRunning() tells whether the server came up.
    explicit TestHttpServer(const wxString& folder, int maxSeconds = 300);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool IsRunning() const { return m_port > 0; }
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path ("/" put in front when missing).
    wxString Url(const wxString& path) const;

    // Body of a GET of the path, made directly over a socket (not through
    // libcurl); empty when the request fails.
    std::string Get(const std::string& path) const;
    // The header lines ("Name: value", CR LF each) of the last request.
    std::string LastHeaders() const { return Get("/_last_headers"); }
    // "GET <path>" of every request so far, one a line.
    std::string Requests() const { return Get("/_requests"); }

private:
    void Stop();

    pid_t m_pid = -1;
    int m_stdin = -1;   // write end of the server's stdin
    int m_stdout = -1;  // read end of the server's stdout
    int m_port = 0;
};

}  // namespace test
