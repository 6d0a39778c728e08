// orvend-service: the web service of OrvendPDF's online features.
//
//   orvend-service --data DIR [--listen HOST:PORT] [--cert PEM --key PEM] [--config FILE] ...
//   orvend-service --data DIR account-add ACCOUNT      (the password is read from standard input)
//   orvend-service --data DIR account-disable ACCOUNT
#include "service/AccountApi.h"
#include "service/Converters.h"
#include "service/Secrets.h"
#include "service/ServiceApp.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

ServiceApp* g_app = nullptr;

void OnSignal(int) {
    if (g_app) g_app->Stop();
}

int AccountCommand(ServiceApp& app, const std::string& command, const std::string& account) {
    ServiceContext& ctx = app.Context();
    AccountApi accounts(ctx);
    if (command == "account-add") {
        if (!AccountApi::IsMobileNumber(account) && !AccountApi::IsPlausibleEmail(account)) {
            std::fprintf(stderr, "orvend-service: %s is no mobile number or e-mail address\n", account.c_str());
            return 2;
        }
        std::string password;
        std::getline(std::cin, password);
        std::string hash = password.empty() ? std::string() : Secrets::HashPassword(password);
        int64_t id = accounts.CreateAccount(account, hash);
        if (id == 0) return 1;
        if (!hash.empty()) ctx.db.Exec("UPDATE accounts SET pwhash = ? WHERE id = ?", {hash, id});
        return 0;
    }
    ctx.db.Exec("UPDATE accounts SET disabled = 1 WHERE account = ?", {account});
    if (ctx.db.Changes() != 1) {
        std::fprintf(stderr, "orvend-service: no account %s\n", account.c_str());
        return 1;
    }
    ctx.db.Exec("UPDATE tokens SET revoked = 1 WHERE account_id = (SELECT id FROM accounts WHERE account = ?)", {account});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 7 && args[0] == "convert")
        return Converters::Run(args[1], args[2], args[3], args[4], args[5], args[6] == "1");
    if (!Secrets::Init()) {
        std::fprintf(stderr, "orvend-service: libsodium cannot start\n");
        return 2;
    }
    std::string command, account;
    if (args.size() >= 2 && (args[args.size() - 2] == "account-add" || args[args.size() - 2] == "account-disable")) {
        command = args[args.size() - 2];
        account = args.back();
        args.resize(args.size() - 2);
    }
    ServiceConfig config;
    std::string error;
    if (!config.ApplyFlags(args, error) || !config.Finish(error)) {
        std::fprintf(stderr, "orvend-service: %s\n", error.c_str());
        return 2;
    }
    if (!config.logFile.empty() && !std::freopen(config.logFile.c_str(), "a", stderr)) {
        std::fprintf(stdout, "orvend-service: cannot write %s\n", config.logFile.c_str());
        return 2;
    }
    ServiceApp app(config);
    if (!app.Open(error)) {
        std::fprintf(stderr, "orvend-service: %s\n", error.c_str());
        return 2;
    }
    if (!command.empty()) return AccountCommand(app, command, account);
    g_app = &app;
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    return app.Run();
}
