// Downloads from a server that does not play by the rules: every reply ends
// in an error text (or a harmless body) within its time limit, and the frame
// loop keeps its pace while the transfer misbehaves in the background.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <functional>

#include "HttpTestServer.h"
#include "RawTestServer.h"
#include "SceneFixture.h"
#include "platform/net/Http.h"

namespace furrow {
namespace {

using namespace std::chrono_literals;
using testing::RawTestServer;
using testing::response_head;

// `zeros` zero bytes, compressed as gzip (window bits 31) or zlib "deflate" (15).
std::string compressed_zeros(std::size_t zeros, int window_bits) {
  // Zeroed fields make zlib use its own allocator; they have to be set before deflateInit2 reads
  // them.
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY);
  // One block of 1 MiB is fed again and again, so 40 MiB of input takes 40 passes and never lies
  // in memory whole. The input is never written to, so it can be reused as it is.
  std::string in(1 << 20, '\0'), out;
  char buf[1 << 16];
  for (std::size_t left = zeros; left > 0 || z.avail_in > 0;) {
    if (z.avail_in == 0) {
      // The last block may be shorter than the buffer; left reaches 0 here, which is what switches
      // the flush mode below to Z_FINISH.
      std::size_t n = std::min(left, in.size());
      left -= n;
      z.next_in = reinterpret_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(n);
    }
    // Z_FINISH goes with the last block only. It makes deflate write the closing checksum, without
    // which the receiver would see a stream cut short instead of a valid one.
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled buffer means deflate may have more to give, so it is called again until
    // some room is left over. Only then has the whole input block been taken in.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  return out;
}

// One row of the table: what the server does with a connection, which limits are changed first,
// and how the download must end. An empty limits function keeps the defaults.
struct Misbehaviour {
  const char* name;
  RawTestServer::Script script;
  std::function<void(NetLimits&)> limits;
  // Part of the error text; nullptr: the transfer may succeed, with `body`.
  const char* error_part;
  const char* body = "";
};

// Promises 1000 bytes and sends one a second, so the transfer is never idle for long but would
// need over a quarter of an hour. Only a limit on the total time ends it early. The loop stops
// once send or pause returns false.
void drip(RawTestServer::Connection& c) {
  c.send(response_head("200 OK", {"Content-Type: text/xml", "Content-Length: 1000"}));
  while (c.send("<") && c.pause(1000ms)) {
  }
}

TEST(HostileTransfer, EveryMisbehaviourEndsInAnErrorInTimeWhileFramesKeepTheirPace) {
  // Zeros shrink by roughly a thousand to one, so 40 MiB travels as some 40 KB. That is far below
  // the 1 MiB cap set for these cases, and only counting the unpacked bytes can reach the cap.
  const std::string bomb_gzip = compressed_zeros(40u << 20, 31);
  const std::string bomb_deflate = compressed_zeros(40u << 20, 15);
  // Stays below the 2000 ms tested at the end of the loop, which is how these cases are picked for
  // the extra timing checks.
  auto short_timeout = [](NetLimits& l) { l.total_timeout_ms = 1200; };
  auto cap_1mb = [](NetLimits& l) { l.max_body_bytes = 1u << 20; };
  const std::vector<Misbehaviour> cases = {
      {"body drips one byte a second", drip, short_timeout, "timed out"},
      {"accepts and never answers", [](RawTestServer::Connection& c) { c.silence(); }, short_timeout, "timed out"},
      {"headers that never end",
       [](RawTestServer::Connection& c) {
         // Each filler line is 212 bytes, so the limit of 65536 is passed after about 310 lines.
         // At 2 ms a line that takes over half a second, and the blank line that would end the
         // headers never comes.
         c.send("HTTP/1.1 200 OK\r\n");
         while (c.send("X-Filler: " + std::string(200, 'f') + "\r\n") && c.pause(2ms)) {
         }
       },
       nullptr, "the response headers are larger than the limit of 65536 bytes"},
      {"one header line of a megabyte",
       [](RawTestServer::Connection& c) {
         // A single line this long meets libcurl's own bound on a line, so the expected text
         // differs from that of the many short lines above.
         c.send("HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'a') + "\r\n\r\n");
       },
       nullptr, "a header line over libcurl's limit"},
      {"a length that promises more, then hangs up",
       [](RawTestServer::Connection& c) {
         // The script ends after 100 of the 5000 promised bytes.
         c.send(response_head("200 OK", {"Content-Length: 5000"}) + std::string(100, 'x'));
       },
       nullptr, "transfer closed with"},
      {"a length far past the cap",
       [](RawTestServer::Connection& c) {
         // No body byte follows, so the error has to come from the announced length alone: 10^12
         // against a cap of 4 MiB, or 4194304 bytes.
         c.send(response_head("200 OK", {"Content-Length: 1000000000000"}));
         c.silence();
       },
       nullptr, "larger than the limit of 4194304 bytes"},
      {"a length shorter than the body: the rest is not read",
       [](RawTestServer::Connection& c) { c.send(response_head("200 OK", {"Content-Length: 5"}) + "<games>tail"); },
       nullptr, nullptr, "<game"},
      {"a negative length",
       [](RawTestServer::Connection& c) { c.send(response_head("200 OK", {"Content-Length: -1"}) + "x"); }, nullptr,
       "ength"},
      {"connection cut inside a chunk",
       [](RawTestServer::Connection& c) {
         // The size is hexadecimal: 400 announces 1024 bytes, of which 100 arrive.
         c.send(response_head("200 OK", {"Transfer-Encoding: chunked"}) + "400\r\n" + std::string(100, 'x'));
       },
       nullptr, "transfer closed"},
      {"a chunk size past 64 bits",
       [](RawTestServer::Connection& c) {
         c.send(response_head("200 OK", {"Transfer-Encoding: chunked"}) + "FFFFFFFFFFFFFFFFFF\r\nx");
       },
       nullptr, "chunk"},
      {"no status line at all", [](RawTestServer::Connection& c) { c.send("just some bytes, no HTTP here\r\n\r\n"); },
       nullptr, "HTTP/0.9"},
      {"a gzip bomb (40 MB of zeros)",
       [&](RawTestServer::Connection& c) {
         // The announced length is that of the compressed body and lies within the cap, so a check
         // of the header alone would let this reply pass.
         c.send(response_head("200 OK",
                              {"Content-Encoding: gzip", "Content-Length: " + std::to_string(bomb_gzip.size())}) +
                bomb_gzip);
       },
       cap_1mb, "larger than the limit of 1048576 bytes"},
      {"a deflate bomb without a length",
       [&](RawTestServer::Connection& c) {
         // Here there is no length to check at all; the cap has to be applied while the body is
         // unpacked.
         c.send(response_head("200 OK", {"Content-Encoding: deflate"}) + bomb_deflate);
       },
       cap_1mb, "larger than the limit of 1048576 bytes"},
      {"gzip that is not gzip",
       [](RawTestServer::Connection& c) {
         c.send(response_head("200 OK", {"Content-Encoding: gzip", "Content-Length: 64"}) + std::string(64, '\x7f'));
       },
       nullptr, "nencoding"},
  };
  for (const Misbehaviour& m : cases) {
    SCOPED_TRACE(m.name);
    // A new fixture for each case, so limits changed for one do not reach the next.
    testing::SceneFixture f;
    RawTestServer server(m.script);
    // Limits are changed before the download is asked for, so that they hold for it from the
    // start.
    if (m.limits) m.limits(f.net().limits());
    std::shared_ptr<Download> d = f.net().get(server.url("/Int_Tovalo_Google.xml"));
    // Runs frames until the download is done or 5 seconds are over, and measures them: r holds the
    // time taken, the number of frames and the slowest one.
    testing::Pace r = testing::paced_until(
        f, [&] { return d->is_done(); }, 5);
    ASSERT_TRUE(d->is_done()) << "still running after " << r.seconds << " s";
    EXPECT_LT(r.slowest_frame, 0.25) << "a frame waited on the network";
    if (m.error_part) {
      EXPECT_TRUE(d->failed());
      // Expected parts such as "nencoding" and "ength" leave off the first letter, so they match
      // whether or not the message starts with a capital there.
      EXPECT_NE(d->error().find(m.error_part), std::string::npos) << d->error();
      // Bytes that came in before the failure, like the 100 x's of the cut transfer, are not
      // handed out as a body.
      EXPECT_TRUE(d->text().empty());
      EXPECT_LT(d->progress(), 1.0f);
    } else {
      EXPECT_FALSE(d->failed()) << d->error();
      EXPECT_EQ(d->text(), m.body);
    }
    // Only the cases with the 1200 ms limit get here. They must end within 3 seconds, and more
    // than 100 frames must have run while the server kept them waiting.
    if (f.net().limits().total_timeout_ms < 2000) {
      EXPECT_LT(r.seconds, 3.0) << "the time limit did not hold";
      EXPECT_GT(r.frames, 100) << "the frame loop kept running meanwhile";
    }
  }
}

TEST(HostileTransfer, RedirectsLeadOnlyToHttpAndHttpsAndNotInCircles) {
  testing::SceneFixture f;
  testing::HttpTestServer server;
  // The capitals in the second entry check that the scheme is compared without regard to case.
  // Each entry replaces the reply at the same path, so one server does for them all.
  for (const char* to :
       {"file:///etc/passwd", "FILE:///etc/passwd", "ftp://127.0.0.1/x.xml", "gopher://127.0.0.1:70/1",
        "dict://127.0.0.1:2628/d:x", "ldap://127.0.0.1/o=x", "telnet://127.0.0.1:23", "smb://127.0.0.1/share",
        "scp://127.0.0.1/etc/passwd", "tftp://127.0.0.1/x", "data:text/xml,<games/>", "javascript:alert(1)"}) {
    SCOPED_TRACE(to);
    server.set("/away.xml", testing::HttpTestServer::Reply::redirect(to));
    std::shared_ptr<Download> d = f.net().get(server.url("/away.xml"));
    ASSERT_TRUE(testing::step_until(
        f, [&] { return d->is_done(); }, 5));
    EXPECT_TRUE(d->failed());
    // Accepts either word, because the wording of the refusal can depend on the address and on the
    // libcurl in use.
    EXPECT_TRUE(d->error().find("rotocol") != std::string::npos || d->error().find("scheme") != std::string::npos)
        << d->error();
    EXPECT_TRUE(d->text().empty());
  }
  // A ring of two addresses ends at the redirect limit.
  server.set("/a.xml", testing::HttpTestServer::Reply::redirect(server.url("/b.xml")));
  server.set("/b.xml", testing::HttpTestServer::Reply::redirect(server.url("/a.xml")));
  // Set only after the loop above, whose single redirects run with the default limit.
  f.net().limits().max_redirects = 3;
  std::shared_ptr<Download> d = f.net().get(server.url("/a.xml"));
  ASSERT_TRUE(testing::step_until(
      f, [&] { return d->is_done(); }, 5));
  EXPECT_NE(d->error().find("Maximum (3) redirects"), std::string::npos) << d->error();
  // The first request plus 3 followed redirects: a, b, a, b. A fifth request would mean that the
  // limit was applied one step late.
  EXPECT_EQ(server.hits("/a.xml") + server.hits("/b.xml"), 4);
}

}  // namespace
}  // namespace furrow
