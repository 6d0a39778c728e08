#pragma once
// Where the web service of the online features lives (orvend-service, service/).
//
// Setting "Online" / "ServiceAddress": the service's public base address, for example
// "https://pdf.example.org" (what the service's --public-base says). The environment variable
// ORVEND_SERVICE_ADDRESS, when set, is used instead (scripts/run.sh points the program at the
// local service that way). Access tokens travel with the requests, so an address is only taken
// when it is https, or http on this machine (127.0.0.1, ::1, localhost); any other address, or
// none, leaves the online features without a service.
#include <QString>

// The site without a trailing "/", or "" when no usable address is set.
QString WebServiceSite();
// The site followed by "/orvend-api", the base of every account, cloud and conversion request;
// "" when no usable address is set.
QString WebServiceApiBase();
// Whether the text may serve as the site (the rule above).
bool IsUsableServiceAddress(const QString& address);
