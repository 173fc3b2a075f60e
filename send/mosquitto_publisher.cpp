// SPDX-License-Identifier: GPL-3.0-or-later
// The records' publisher over libmosquitto, whose own thread keeps the connection and
// reconnects while the broker is away.
#include <mosquitto.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

#include "send/record_publisher.h"

namespace sender {

namespace {

constexpr int kKeepAliveSeconds = 30;
constexpr unsigned kReconnectDelaySeconds = 1;
constexpr unsigned kReconnectDelayMaxSeconds = 4;

// The library's global state, set up while any publisher lives.
class MosquittoLibrary {
  public:
    MosquittoLibrary() {
        const std::lock_guard<std::mutex> lock(Mutex());
        if (Users()++ == 0) mosquitto_lib_init();
    }
    ~MosquittoLibrary() {
        const std::lock_guard<std::mutex> lock(Mutex());
        if (--Users() == 0) mosquitto_lib_cleanup();
    }
    MosquittoLibrary(const MosquittoLibrary&) = delete;
    MosquittoLibrary& operator=(const MosquittoLibrary&) = delete;

  private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static int& Users() {
        static int users = 0;
        return users;
    }
};

class MosquittoPublisher : public RecordPublisher {
  public:
    explicit MosquittoPublisher(const PublishTarget& target);
    ~MosquittoPublisher() override;

    void Publish(const std::string& record) override;
    std::size_t Finish(std::chrono::milliseconds bound) override;

  private:
    static MosquittoPublisher& Of(void* self) { return *static_cast<MosquittoPublisher*>(self); }
    void Connected(int result);
    void Disconnected();
    void Delivered(int messageId);
    // Hands every queued record to the library; the caller holds mutex_.
    void SendQueued();
    void StopLoop();

    const MosquittoLibrary library_;
    const PublishTarget target_;
    mosquitto* client_ = nullptr;
    bool looping_ = false;

    std::mutex mutex_;
    std::condition_variable delivered_;
    bool connected_ = false;
    // Records not yet handed to the library, in order, and those handed on but not yet
    // delivered, by message id.
    std::deque<std::string> queued_;
    std::map<int, std::string> inFlight_;
};

MosquittoPublisher::MosquittoPublisher(const PublishTarget& target) : target_(target) {
    client_ = mosquitto_new(target.clientId.c_str(), true, this);
    if (!client_) throw std::runtime_error("The MQTT client could not be created.");
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(
        client_, [](mosquitto*, void* self, int result) { Of(self).Connected(result); });
    mosquitto_disconnect_callback_set(client_,
                                      [](mosquitto*, void* self, int) { Of(self).Disconnected(); });
    mosquitto_publish_callback_set(
        client_, [](mosquitto*, void* self, int messageId) { Of(self).Delivered(messageId); });
    mosquitto_reconnect_delay_set(client_, kReconnectDelaySeconds, kReconnectDelayMaxSeconds, true);
    if (target.tls) {
        const char* caFile = target.caFile ? target.caFile->c_str() : nullptr;
        const char* caPath = target.caFile ? nullptr : "/etc/ssl/certs";
        if (mosquitto_tls_set(client_, caFile, caPath, nullptr, nullptr, nullptr) !=
            MOSQ_ERR_SUCCESS) {
            mosquitto_destroy(client_);
            throw std::runtime_error("TLS for the MQTT broker could not be set up with " +
                                     std::string(caFile ? caFile : caPath) + ".");
        }
    }
    // A broker that is not there yet is tried again by the loop, as a lost one is.
    mosquitto_connect_async(client_, target.host.c_str(), target.port, kKeepAliveSeconds);
    if (mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(client_);
        throw std::runtime_error("The MQTT client's thread could not be started.");
    }
    looping_ = true;
}

MosquittoPublisher::~MosquittoPublisher() {
    StopLoop();
    mosquitto_destroy(client_);
}

void MosquittoPublisher::StopLoop() {
    if (!looping_) return;
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
    looping_ = false;
}

void MosquittoPublisher::Publish(const std::string& record) {
    const std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(record);
    if (connected_) SendQueued();
}

void MosquittoPublisher::SendQueued() {
    while (!queued_.empty()) {
        int messageId = 0;
        const std::string& record = queued_.front();
        const int result =
            mosquitto_publish(client_, &messageId, target_.topic.c_str(),
                              static_cast<int>(record.size()), record.data(), target_.qos, false);
        if (result != MOSQ_ERR_SUCCESS) return;  // the connection went: sent again on the next
        inFlight_.emplace(messageId, std::move(queued_.front()));
        queued_.pop_front();
    }
}

void MosquittoPublisher::Connected(int result) {
    const std::lock_guard<std::mutex> lock(mutex_);
    connected_ = result == 0;
    if (connected_) SendQueued();
}

void MosquittoPublisher::Disconnected() {
    const std::lock_guard<std::mutex> lock(mutex_);
    connected_ = false;
    // What the broker did not acknowledge goes again, ahead of what came after it: a
    // record may then arrive twice, never not at all.
    for (auto last = inFlight_.rbegin(); last != inFlight_.rend(); ++last)
        queued_.push_front(std::move(last->second));
    inFlight_.clear();
}

void MosquittoPublisher::Delivered(int messageId) {
    const std::lock_guard<std::mutex> lock(mutex_);
    inFlight_.erase(messageId);
    delivered_.notify_all();
}

std::size_t MosquittoPublisher::Finish(std::chrono::milliseconds bound) {
    std::size_t undelivered = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        delivered_.wait_for(lock, bound, [this] { return queued_.empty() && inFlight_.empty(); });
        undelivered = queued_.size() + inFlight_.size();
    }
    StopLoop();
    return undelivered;
}

}  // namespace

std::unique_ptr<RecordPublisher> StartPublisher(const PublishTarget& target) {
    return std::make_unique<MosquittoPublisher>(target);
}

}  // namespace sender
