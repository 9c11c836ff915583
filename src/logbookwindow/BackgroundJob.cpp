#include "logbookwindow/BackgroundJob.h"

#include <QMetaObject>

namespace qr::logbookwindow {

BackgroundJob::BackgroundJob(Work work, QObject* parent)
    : QObject(parent), thread_([this, work = std::move(work)](std::stop_token stop) {
          // A queued call to this object is dropped with it: nothing runs on a job that went.
          const Post post = [this](std::function<void()> call) {
              QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
          };
          try {
              work(stop, post);
          } catch (const std::exception& e) {
              post([this, text = QString::fromUtf8(e.what())] { emit failed(text); });
          }
          post([this] {
              finished_ = true;
              emit finished();
          });
      }) {}

BackgroundJob::~BackgroundJob() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace qr::logbookwindow
