#pragma once

#include "ChildProcess.h"
#include "TemporaryDirectory.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tessary::test
{
/** A loopback HTTP server, on a port of its own, for pages and files whose content the test gives: what the
    embedded browser can load without the network. A file may carry headers of its own (a content type, a
    Content-Disposition, a Location) and a status of its own, and may be answered differently once the page has
    asked for /later; the server notes the path of every request it answers.

    @code
    PageServer pages ("<html><body style='background:#1c7a3a'></body></html>");
    pages.add ("report.txt", "text", "Content-Disposition: attachment; filename=\"report.txt\"");
    show (pages.url());
    @endcode */
class PageServer
{
public:
    explicit PageServer (const std::string& html)
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        port = probe.getBoundPort();
        probe.close();

        std::filesystem::create_directory (served());
        add ("index.html", html);
        server = std::make_unique<ChildProcess> ("python3", std::vector<std::string> { "-c", serverScript, std::to_string (port),
                                                                                   served().string(), requestLog().string() });
        eventually ([&]
        {
            juce::StreamingSocket socket;
            return socket.connect ("127.0.0.1", port, 200);
        }, std::chrono::seconds (10));
    }

    /** Serves `content` at /`name`, with `headers` ("Name: value" lines) beside the server's own; a
        Content-Type among them replaces the one the server would give, and a "Status: <code>" line answers
        with that status instead of 200. */
    void add (const std::string& name, const std::string& content, const std::string& headers = {})
    {
        std::ofstream (served() / name, std::ios::binary) << content;
        if (! headers.empty())
            std::ofstream (served() / (name + ".headers")) << headers << "\n";
    }

    /** Once /later has been requested, answers /`name` (without a query) as add() would with `content` and
        `headers`. */
    void addLater (const std::string& name, const std::string& content, const std::string& headers = {})
    {
        add (name + ".later", content, headers);
    }

    juce::String url (const std::string& name = "index.html") const
    {
        return "http://127.0.0.1:" + juce::String (port) + "/" + juce::String (name);
    }

    /** The paths (with their queries) of the requests answered so far, in the order they came. */
    std::vector<std::string> requests() const
    {
        std::ifstream log (requestLog());
        std::vector<std::string> paths;
        for (std::string line; std::getline (log, line);)
            paths.push_back (line);
        return paths;
    }

    bool wasRequested (const std::string& path) const
    {
        const auto paths = requests();
        return std::find (paths.begin(), paths.end(), path) != paths.end();
    }

    void stop() { server = nullptr; }

private:
    static constexpr const char* serverScript = R"(
import functools, http.server, io, os, sys

class Handler (http.server.SimpleHTTPRequestHandler):
    later = False

    def extra_headers (self):
        try:
            with open (self.translate_path (self.path) + '.headers') as lines:
                return [line.split (':', 1) for line in lines.read().splitlines() if ':' in line]
        except OSError:
            return []

    def guess_type (self, path):
        for name, value in self.extra_headers():
            if name.strip().lower() == 'content-type':
                return value.strip()
        return super().guess_type (path)

    def end_headers (self):
        for name, value in self.extra_headers():
            if name.strip().lower() not in ('content-type', 'status'):
                self.send_header (name.strip(), value.strip())
        super().end_headers()

    def send_head (self):
        with open (sys.argv[3], 'a') as log:
            log.write (self.path + '\n')
        Handler.later = Handler.later or self.path == '/later'
        if Handler.later and '?' not in self.path and os.path.exists (self.translate_path (self.path) + '.later'):
            self.path += '.later'
        status = [int (value) for name, value in self.extra_headers() if name.strip().lower() == 'status']
        if not status:
            return super().send_head()
        with open (self.translate_path (self.path), 'rb') as file:
            body = file.read()
        self.send_response (status[0])
        self.send_header ('Content-Type', self.guess_type (self.path))
        self.send_header ('Content-Length', str (len (body)))
        self.end_headers()
        return io.BytesIO (body)

    def log_message (self, *arguments):
        pass

http.server.ThreadingHTTPServer (('127.0.0.1', int (sys.argv[1])),
                                 functools.partial (Handler, directory = sys.argv[2])).serve_forever()
)";

    TemporaryDirectory folder;
    int port = 0;
    std::unique_ptr<ChildProcess> server;

    std::filesystem::path served() const { return folder.path() / "served"; }
    std::filesystem::path requestLog() const { return folder.path() / "requests.log"; }
};
} // namespace tessary::test
