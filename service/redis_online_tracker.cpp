#include "service/redis_online_tracker.h"

#include <hiredis/hiredis.h>

namespace varnock::service {

namespace {

constexpr auto kRetryPause = std::chrono::seconds(1);
// Redis on the same network answers within a millisecond; a wait this long means it is gone.
constexpr timeval kConnectTimeout{0, 300 * 1000};
constexpr timeval kCommandTimeout{0, 500 * 1000};

struct ReplyOwner {
  redisReply* reply = nullptr;
  ~ReplyOwner() {
    if (reply != nullptr) {
      freeReplyObject(reply);
    }
  }
};

void append(redisContext* context, std::initializer_list<std::string> words) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const std::string& word : words) {
    argv.push_back(word.data());
    lengths.push_back(word.size());
  }
  redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data());
}

}  // namespace

RedisOnlineTracker::RedisOnlineTracker(std::string host, int port, std::chrono::milliseconds window,
                                       std::string key)
    : host_(std::move(host)), port_(port), window_(window), key_(std::move(key)) {}

RedisOnlineTracker::~RedisOnlineTracker() {
  for (redisContext* context : idle_) {
    redisFree(context);
  }
}

redisContext* RedisOnlineTracker::takeConnection() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      redisContext* context = idle_.back();
      idle_.pop_back();
      return context;
    }
    if (std::chrono::steady_clock::now() < retryAt_) {
      return nullptr;
    }
  }
  redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, kConnectTimeout);
  if (context == nullptr || context->err != 0) {
    failed(context, context == nullptr ? "out of memory" : context->errstr);
    return nullptr;
  }
  redisSetTimeout(context, kCommandTimeout);
  redisEnableKeepAlive(context);
  return context;
}

void RedisOnlineTracker::giveBack(redisContext* context) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(context);
}

void RedisOnlineTracker::failed(redisContext* context, const std::string& why) {
  if (context != nullptr) {
    redisFree(context);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_ = why;
  retryAt_ = std::chrono::steady_clock::now() + kRetryPause;
  // The other idle connections lead to the same server: after a failure they are as
  // likely dead, and a fresh connection is made once Redis answers again.
  for (redisContext* other : idle_) {
    redisFree(other);
  }
  idle_.clear();
}

std::string RedisOnlineTracker::lastError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

std::optional<int> RedisOnlineTracker::poll(const std::string& client, TrackerTime now) {
  redisContext* context = takeConnection();
  if (context == nullptr) {
    return std::nullopt;
  }
  const std::string at = std::to_string(now.count());
  // Scores older than the window, strictly: "(" makes the bound exclusive.
  // (Appended rather than added: GCC 12 at -O3 warns, wrongly, of overlapping copies in "(" + s.)
  std::string expired = "(";
  expired += std::to_string((now - window_).count());
  append(context, {"MULTI"});
  append(context, {"ZADD", key_, at, client});
  append(context, {"ZREMRANGEBYSCORE", key_, "-inf", expired});
  append(context, {"ZCARD", key_});
  // A set that nobody polls any more disappears on its own.
  append(context, {"PEXPIRE", key_, std::to_string(window_.count() * 2)});
  append(context, {"EXEC"});
  // MULTI and the four queued commands answer +OK / +QUEUED; EXEC answers their results.
  for (int i = 0; i < 5; ++i) {
    ReplyOwner queued;
    if (redisGetReply(context, reinterpret_cast<void**>(&queued.reply)) != REDIS_OK) {
      failed(context, context->errstr);
      return std::nullopt;
    }
    if (queued.reply->type == REDIS_REPLY_ERROR) {
      // The answers after it are left unread: the connection is dropped with them.
      failed(context, queued.reply->str);
      return std::nullopt;
    }
  }
  ReplyOwner results;
  if (redisGetReply(context, reinterpret_cast<void**>(&results.reply)) != REDIS_OK) {
    failed(context, context->errstr);
    return std::nullopt;
  }
  if (results.reply->type != REDIS_REPLY_ARRAY || results.reply->elements != 4 ||
      results.reply->element[2]->type != REDIS_REPLY_INTEGER) {
    failed(context, "unexpected answer to EXEC");
    return std::nullopt;
  }
  const int count = static_cast<int>(results.reply->element[2]->integer);
  giveBack(context);
  return count;
}

std::optional<int> RedisOnlineTracker::count(TrackerTime now) {
  redisContext* context = takeConnection();
  if (context == nullptr) {
    return std::nullopt;
  }
  append(context, {"ZCOUNT", key_, std::to_string((now - window_).count()), "+inf"});
  ReplyOwner result;
  if (redisGetReply(context, reinterpret_cast<void**>(&result.reply)) != REDIS_OK) {
    failed(context, context->errstr);
    return std::nullopt;
  }
  if (result.reply->type != REDIS_REPLY_INTEGER) {
    failed(context, result.reply->type == REDIS_REPLY_ERROR ? result.reply->str
                                                            : "unexpected answer to ZCOUNT");
    return std::nullopt;
  }
  const int count = static_cast<int>(result.reply->integer);
  giveBack(context);
  return count;
}

}  // namespace varnock::service
