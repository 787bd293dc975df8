// The test server: listener thread, one thread per session, the rules and
// the request record shared with the test thread.
#include "tdsserver.h"

#include "tdssession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

namespace zemra::tds {

// Accepts clients on the loopback address and runs a Session for each on a thread of its own,
// which calls back through SessionHost to find answers, record requests and log. The test thread
// works on the same rules and requests through TdsTestServer, so both sides take m_mutex, and
// record() wakes waitForRequests(). The accept loop polls an eventfd that is also handed to the
// sessions; stop() writes to it and then joins the threads. start() must succeed before port() and
// connectionString() mean anything, since it finds the port.
class TdsTestServer::Impl : public SessionHost {
public:
  explicit Impl(TdsServerConfig config) : m_config(std::move(config)) {}
  // The threads use this object, so they have to be joined before its members go away.
  ~Impl() override { stop(); }

  bool start(QString *error);
  void stop();

  const TdsServerConfig &config() const override { return m_config; }

  int record(const Request &request) override
  {
    std::lock_guard lock(m_mutex);
    m_requests.append(request);
    m_changed.notify_all();
    // After three requests and clearRequests(), m_dropped is 3; the next request is alone in the
    // list yet gets index 1 - 1 + 3 = 3.
    return int(m_requests.size() - 1) + m_dropped;
  }

  void markCancelled(int index) override
  {
    std::lock_guard lock(m_mutex);
    // A session may still hold an index from before clearRequests(): with m_dropped at 3, index 1
    // gives -2 and is ignored.
    const int at = index - m_dropped;
    if (at >= 0 && at < m_requests.size())
      m_requests[at].cancelled = true;
  }

  std::optional<Reply> answer(const Request &request) override
  {
    QList<Rule> rules;
    {
      std::lock_guard lock(m_mutex);
      // The copy keeps the loop valid while the test adds or clears rules; such a change counts
      // from the next request on.
      rules = m_rules;
    }
    // Outside the lock: a callback may look at the record.
    for (const Rule &rule : rules) {
      if (std::optional<Reply> reply = rule.answer(request))
        return reply;
    }
    return std::nullopt;
  }

  void log(const QString &line) override
  {
    if (m_config.log) {
      // A lock of its own makes sessions take turns in the callback, which may still call
      // requests(), as that takes m_mutex.
      std::lock_guard lock(m_logMutex);
      m_config.log(line);
    }
  }

  void acceptLoop();

  TdsServerConfig m_config;
  int m_listenFd = -1;
  int m_wakeFd = -1;
  quint16 m_port = 0;
  std::thread m_acceptThread;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::mutex m_logMutex;
  QList<Rule> m_rules;
  QList<Request> m_requests;
  int m_dropped = 0;  // entries removed by clearRequests(), so indexes stay valid

  // Held by pointer because the session thread keeps its address. The descriptor is closed only
  // after the join, so its number cannot be reused while the session still works with it.
  struct Connection {
    int fd = -1;
    std::thread thread;
    // Set as the last act of the session thread, so a join after seeing it hardly waits.
    std::atomic<bool> finished{false};
  };
  std::mutex m_connectionsMutex;
  std::list<std::unique_ptr<Connection>> m_connections;
  quint16 m_nextSpid = 51;
};

bool TdsTestServer::Impl::start(QString *error)
{
  const auto fail = [&](const QString &what) {
    // The text is built before the closes below, which may change errno.
    if (error)
      *error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(errno)));
    if (m_listenFd >= 0)
      ::close(m_listenFd);
    if (m_wakeFd >= 0)
      ::close(m_wakeFd);
    m_listenFd = m_wakeFd = -1;
    return false;
  };
  // Returns directly and not through fail(), which would close the listener that is running.
  if (m_listenFd >= 0) {
    if (error)
      *error = QStringLiteral("already started");
    return false;
  }
  m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
  if (m_wakeFd < 0)
    return fail(QStringLiteral("eventfd"));
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0)
    return fail(QStringLiteral("socket"));
  const int one = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(m_config.port);
  if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0)
    return fail(QStringLiteral("bind 127.0.0.1:%1").arg(m_config.port));
  if (::listen(m_listenFd, 16) < 0)
    return fail(QStringLiteral("listen"));
  // With port 0 the kernel picked one in bind(), so the real number is read back for port() and
  // connectionString().
  socklen_t len = sizeof addr;
  ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
  m_port = ntohs(addr.sin_port);
  m_acceptThread = std::thread([this] { acceptLoop(); });
  log(QStringLiteral("listening on 127.0.0.1:%1").arg(m_port));
  return true;
}

void TdsTestServer::Impl::acceptLoop()
{
  for (;;) {
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    // Looked at before the listener, so stop() wins over a client that is waiting.
    if (fds[1].revents)
      return;
    if (!fds[0].revents)
      continue;
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    // Sends small replies at once instead of holding them back for the client's acknowledgement.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(m_connectionsMutex);
    // Reap sessions that ended.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      // This runs only when a new client arrives; until then, or until stop(), an ended session
      // keeps its list entry and descriptor.
      if ((*it)->finished) {
        (*it)->thread.join();
        ::close((*it)->fd);
        it = m_connections.erase(it);
      } else {
        ++it;
      }
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    Connection *raw = c.get();
    const quint16 spid = m_nextSpid++;
    raw->thread = std::thread([this, raw, spid] {
      Session(raw->fd, m_wakeFd, spid, this).run();
      // The client sees the end now; the descriptor is closed when the
      // thread is joined.
      ::shutdown(raw->fd, SHUT_RDWR);
      log(QStringLiteral("spid %1: session ended").arg(spid));
      raw->finished = true;
    });
    m_connections.push_back(std::move(c));
  }
}

void TdsTestServer::Impl::stop()
{
  // Makes a second call harmless, such as the destructor after an explicit stop().
  if (m_listenFd < 0)
    return;
  const quint64 one = 1;
  // Must come before the join: the accept loop polls without a time limit.
  [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
  // Joined first, so no connection can be added to the list while it is emptied below.
  if (m_acceptThread.joinable())
    m_acceptThread.join();
  {
    std::lock_guard lock(m_connectionsMutex);
    // A session blocked in send() to a client that stopped reading wakes here.
    for (auto &c : m_connections)
      ::shutdown(c->fd, SHUT_RDWR);
    for (auto &c : m_connections) {
      c->thread.join();
      ::close(c->fd);
    }
    m_connections.clear();
  }
  ::close(m_listenFd);
  ::close(m_wakeFd);
  m_listenFd = m_wakeFd = -1;
  log(QStringLiteral("stopped"));
}

TdsTestServer::TdsTestServer(TdsServerConfig config) : d(std::make_unique<Impl>(std::move(config))) {}

TdsTestServer::~TdsTestServer() = default;

bool TdsTestServer::start(QString *error) { return d->start(error); }

void TdsTestServer::stop() { d->stop(); }

quint16 TdsTestServer::port() const { return d->m_port; }

namespace {
// A connection string value, in braces when it holds ';', '{' or '}' or
// blanks at its ends. FreeTDS does not undo doubled braces: a braced value
// runs to the first '}' followed by ';' or the end, so "};" cannot be sent.
QString odbcValue(const QString &v)
{
  if (!v.contains(';') && !v.contains('{') && !v.contains('}') && v.trimmed() == v)
    return v;
  return QStringLiteral("{%1}").arg(v);
}
} // namespace

QString TdsTestServer::connectionString() const
{
  const TdsServerConfig &c = d->m_config;
  return QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=%1;UID=%2;PWD=%3;DATABASE=%4;TDS_Version=7.4;"
                        "ClientCharset=UTF-8")
      .arg(d->m_port)
      .arg(odbcValue(c.user), odbcValue(c.password), odbcValue(c.databases.value(0)));
}

void TdsTestServer::addRule(const Rule &rule)
{
  std::lock_guard lock(d->m_mutex);
  d->m_rules.append(rule);
}

void TdsTestServer::clearRules()
{
  std::lock_guard lock(d->m_mutex);
  d->m_rules.clear();
}

QList<Request> TdsTestServer::requests() const
{
  std::lock_guard lock(d->m_mutex);
  return d->m_requests;
}

QList<Request> TdsTestServer::unmatched() const
{
  QList<Request> out;
  // requests() returns a copy made under the lock, so the filter itself runs without it.
  for (const Request &r : requests()) {
    if (!r.matched && (r.kind == RequestKind::Batch || r.kind == RequestKind::Rpc))
      out.append(r);
  }
  return out;
}

void TdsTestServer::clearRequests()
{
  std::lock_guard lock(d->m_mutex);
  d->m_dropped += int(d->m_requests.size());
  d->m_requests.clear();
}

bool TdsTestServer::waitForRequests(int count, int timeoutMs) const
{
  std::unique_lock lock(d->m_mutex);
  // Counts what was recorded since the last clearRequests(). The condition is tested before
  // waiting, so the call returns at once when enough requests are already there.
  return d->m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return d->m_requests.size() >= count; });
}

} // namespace zemra::tds
