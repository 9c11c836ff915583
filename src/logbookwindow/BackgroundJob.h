#pragma once
// Work of the flight book window that takes a while (an import, writing new flights, an
// export) on a thread of its own, so that the window answers meanwhile. The work gets a stop
// token (the window's cancel button asks it to stop) and hands what it has to show to the GUI
// thread with post(); those calls run there in order, unless the job has gone meanwhile.
#include <QObject>
#include <QString>
#include <functional>
#include <stop_token>
#include <thread>

namespace qr::logbookwindow {

class BackgroundJob : public QObject {
    Q_OBJECT

public:
    // Runs on the GUI thread: hands a call to it (from the work's thread).
    using Post = std::function<void(std::function<void()>)>;
    using Work = std::function<void(std::stop_token, const Post&)>;

    // Starts the work at once; finished() follows on the GUI thread after the last call it
    // posted, failed() before it when the work ended by an exception.
    explicit BackgroundJob(Work work, QObject* parent = nullptr);
    // Asks the work to stop and waits for it; calls it posted and that have not run yet are
    // dropped.
    ~BackgroundJob() override;

    void requestStop() { thread_.request_stop(); }
    bool stopRequested() const { return thread_.get_stop_token().stop_requested(); }
    bool isFinished() const { return finished_; }

signals:
    void failed(const QString& text);
    void finished();

private:
    bool finished_ = false;
    std::jthread thread_;  // last: starts when the object is whole
};

}  // namespace qr::logbookwindow
