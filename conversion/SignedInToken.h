#pragma once
// The access token of the account signed in on this machine, or empty; read afresh each time so
// a sign-in or sign-out made meanwhile counts.
#include <QString>

QString SignedInAccessToken();
