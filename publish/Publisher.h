#pragma once

#include "publish/CSVLog.h"
#include "publish/HttpChannel.h"
#include "publish/OnlineServiceClients.h"
#include "publish/PostRoad.h"
#include "publish/Scheduler.h"

class PublishHost;

// Everything the main window's timed and menu outputs use: the three HTTP channels, the road
// of every post, the CSV log, the online services and the scheduler that runs them.
class Publisher {
public:
    explicit Publisher(PublishHost& host);

    HttpChannel GoogleChannel;  // the spreadsheet and PowerMeter
    HttpChannel PachubeChannel;
    HttpChannel TwitterChannel;
    PostRoad road;
    CSVLog csv;
    OnlineServiceClients services;
    Scheduler scheduler;
};
