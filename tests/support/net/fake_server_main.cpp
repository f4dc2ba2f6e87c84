// Serves the files of a folder over HTTP on 127.0.0.1, for trying the client by hand:
//   fake_server FOLDER [PORT]
// GET /a/b.json answers FOLDER/a/b.json; "/" and folders answer their index.html. Prints the URL.
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/net/fake_server.h"

namespace {

// Picks the type by the text after the last dot, with an exact, case-sensitive lookup: ".png" is
// found, ".PNG" falls through to the default.
std::string contentType(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".json", "application/json"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".csv", "text/csv"},
      {".xml", "application/xml"},
      {".sse", "text/event-stream"},
  };
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // A dot counts only within the last path segment: in "/a.b/readme" the dot is at 2 and the last
  // slash at 4, so there is no extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    if (auto it = types.find(path.substr(dot)); it != types.end()) return it->second;
  }
  return "application/octet-stream";
}

tevra::test::Reply serveFile(const std::string& root, const tevra::test::RecordedRequest& req) {
  using tevra::test::Reply;
  // HEAD takes the same way as GET, body included.
  if (req.method != "GET" && req.method != "HEAD") return Reply::text("method not allowed\n", 405);
  char* decoded = g_uri_unescape_string(req.path.c_str(), nullptr);
  if (!decoded) return Reply::text("bad path\n", 400);
  std::string path = decoded;
  g_free(decoded);
  // Looks for two dots anywhere, so a name such as "a..b.txt" is refused too.
  if (path.find("..") != std::string::npos) return Reply::text("bad path\n", 400);
  std::string file = root + path;
  // With root "/srv", both "/docs" and "/docs/" become "/srv/docs/index.html". A folder without
  // that file answers 404 below.
  if (g_file_test(file.c_str(), G_FILE_TEST_IS_DIR))
    file += (file.back() == '/' ? "" : "/") + std::string("index.html");
  std::ifstream in(file, std::ios::binary);
  if (!in) return Reply::text("not found\n", 404);
  std::ostringstream body;
  body << in.rdbuf();
  Reply r;
  r.headers = {{"Content-Type", contentType(file)}};
  r.body = body.str();
  return r;
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when the server can't start, and 0 after SIGINT or SIGTERM.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FOLDER [PORT]\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!g_file_test(root.c_str(), G_FILE_TEST_IS_DIR)) {
    std::fprintf(stderr, "%s: not a folder\n", root.c_str());
    return 2;
  }
  // Port 0 lets the system choose; the printed URL shows the result.
  const int port = argc == 3 ? std::atoi(argv[2]) : 0;
  try {
    tevra::test::FakeServer server(port);
    // The file is read anew for each request, so edits show without a restart.
    server.route("*", "*", [root](const tevra::test::RecordedRequest& req) { return serveFile(root, req); });
    std::printf("%s\n", server.baseUrl().c_str());
    // Output to a pipe is buffered, and the loop below doesn't return until a signal; without the
    // flush a calling script would wait for the URL.
    std::fflush(stdout);
    // The null context is the default one, which the server runs on.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    auto quit = [](gpointer l) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(l));
      return G_SOURCE_REMOVE;
    };
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
