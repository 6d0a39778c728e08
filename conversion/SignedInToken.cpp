#include "conversion/SignedInToken.h"

#include "online/AccountClient.h"

QString SignedInAccessToken()
{
    CAccountClient account;
    return account.ReadSessionFile() ? account.Token() : QString();
}
