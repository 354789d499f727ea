/*
 * Runs a Python HTTP server as a child process and fetches from it over loopback. The constructor
 * ties pipes to its stdin and stdout, then blocks until the server has printed its port or 15
 * seconds are over. If the spawn or that wait fails, Stop leaves the port at 0, for which Get
 * returns an empty string. The stdin pipe carries no data: closing it is the signal to end.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace test {

namespace {

// Reads the server's first line ("PORT <n>") within the time limit; 0 on failure.
int ReadPort(int fd, int timeoutMs)
{
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return 0;
        pollfd p{fd, POLLIN, 0};
        // A timeout and an interrupted poll both land here; the deadline check at the top of the
        // loop decides whether to go on.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return 0;
        line.append(buf, static_cast<size_t>(n));
    }
    if (line.compare(0, 5, "PORT ") != 0)
        return 0;
    // For "PORT 8123" and a newline, atoi starts after the five-character prefix and stops at the
    // newline, giving 8123.
    return std::atoi(line.c_str() + 5);
}

}  // namespace

TestHttpServer::TestHttpServer(const wxString& folder, int maxSeconds)
{
    int in[2];
    int out[2];
    // Close-on-exec keeps the child from inheriting the test's pipe ends; holding the write end of
    // its own stdin, it would never see end of file. The dup2 copies on 0 and 1 do not carry the
    // flag and survive the exec.
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    const std::string script = std::string(NIMBREL_TEST_DATA) + "/../support/test_http_server.py";
    const std::string root = folder.utf8_string();
    const std::string limit = std::to_string(maxSeconds);
    std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                               const_cast<char*>(root.c_str()), const_cast<char*>(limit.c_str()),
                               nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With this copy of the write end gone, ReadPort gets end of file at once when the server dies
    // early, instead of waiting out its time limit.
    close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    if (rc != 0) {
        Stop();
        return;
    }
    m_pid = pid;
    m_port = ReadPort(m_stdout, 15000);
    if (m_port <= 0)
        Stop();
}

TestHttpServer::~TestHttpServer()
{
    Stop();
}

void TestHttpServer::Stop()
{
    m_port = 0;
    if (m_stdin >= 0) {
        close(m_stdin);  // the server exits when its stdin closes
        m_stdin = -1;
    }
    if (m_pid > 0) {
        bool ended = false;
        // 100 tries of 50 ms give the server about 5 seconds to end by itself; a successful
        // waitpid also reaps it.
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = waitpid(m_pid, nullptr, WNOHANG) == m_pid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    if (m_stdout >= 0) {
        close(m_stdout);
        m_stdout = -1;
    }
}

wxString TestHttpServer::Url(const wxString& path) const
{
    wxString url = wxString::Format("http://127.0.0.1:%d", m_port);
    if (!path.StartsWith("/"))
        url += "/";
    return url + path;
}

std::string TestHttpServer::Get(const std::string& path) const
{
    if (m_port <= 0)
        return std::string();
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return std::string();
    timeval tv{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // Connection: close makes the server's closing of the connection mark the end of the
        // reply, so the recv loop needs no Content-Length.
        const std::string request =
            "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (send(s, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buf[4096];
            ssize_t n;
            while ((n = recv(s, buf, sizeof buf, 0)) > 0)
                reply.append(buf, static_cast<size_t>(n));
        }
    }
    close(s);
    const size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

}  // namespace test
