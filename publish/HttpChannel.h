#pragma once

#include "platform/InternetTransfer.h"

#include <QObject>
#include <QString>

#include <cstdint>

class PublishHost;

// One HTTP control of the main window with the record of its last request, and the handler
// that fills the record and shows the control's progress in the status bar behind the
// channel's prefix ("Pachube: Connecting...").
//
// A channel serves one post's request at a time: a request asked for while another waits on
// the channel (a menu's post inside a scheduled post's wait) is refused as Execute refuses a
// busy control, and the waiting post keeps its own reply.
class HttpChannel : public QObject {
    Q_OBJECT
public:
    HttpChannel(PublishHost& host, const QString& controlName, const QString& prefix);

    // The record, as the posts read it.
    bool Done = false;         // False from the start of a request until it has ended
    QString Response;          // the whole body of the last reply
    int32_t ResponseCode = 0;  // the control's code at the end (0 for a reply)
    QString Activity;          // what the post does, shown while the reply arrives

    // Starts the request with Activity and waits for its end, handling other events and the
    // user's commands meanwhile; a stop of the program cancels the request. Raises what
    // Execute raises, and its Executing error while the channel serves another post.
    void Send(const QString& url, const QString& operation, const QString& data,
              const QString& headers, const QString& activity);

    void inet_StateChanged(int16_t state);

    platform::InternetTransfer inet;

private:
    PublishHost& host_;
    QString prefix_;
    bool serving_ = false;
};
