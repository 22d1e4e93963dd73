/*
 * Wires up the publishing objects; members are initialised in the header's order, so the channels,
 * road and csv must stay declared before the services and scheduler that use them.
 */
#include "Publisher.h"

Publisher::Publisher(PublishHost& host)
    : GoogleChannel(host, QStringLiteral("inetGoogleLogger"), QStringLiteral("Google: ")),
      PachubeChannel(host, QStringLiteral("inetPachubeLogger"), QStringLiteral("Pachube: ")),
      TwitterChannel(host, QStringLiteral("inetTwitterLogger"), QStringLiteral("Twitter: ")),
      road(host),
      csv(host),
      services(host, road, GoogleChannel, PachubeChannel, TwitterChannel),
      scheduler(host, csv, services) {}
