// orvend-service: the web service of OrvendPDF's online features.
//
//   orvend-service --data DIR [--listen HOST:PORT] [--cert PEM --key PEM] [--config FILE] ...
//   orvend-service --data DIR account-add ACCOUNT      (the password is read from standard input)
//   orvend-service --data DIR account-disable ACCOUNT
#include "service/AccountApi.h"
#include "service/Converters.h"
#include "service/Secrets.h"
#include "service/ServiceApp.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>

namespace {

ServiceApp* g_app = nullptr;

const char kUsage[] =
    "Usage: orvend-service --data DIR [--listen HOST:PORT] [--cert CHAIN.pem --key KEY.pem]\n"
    "                      [--public-base URL] [--config FILE] [--name value ...]\n"
    "       orvend-service --data DIR account-add ACCOUNT      (the password is read from standard input)\n"
    "       orvend-service --data DIR account-disable ACCOUNT  (also ends its sessions)\n"
    "Settings are given as --name value or --name=value, or as \"name = value\" lines of a --config file;\n"
    "docs/service.md lists them.\n";

// --help or -h where a setting's name would stand (not as the value of one).
bool AsksForHelp(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") return true;
        if (args[i].rfind("--", 0) == 0 && args[i].find('=') == std::string::npos) ++i;
    }
    return false;
}

void EndTaskGroup(int) {
    kill(0, SIGKILL); // the task's process group: this process and every converter it started
}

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
        if (id == 0 || (!hash.empty() && !ctx.db.Exec("UPDATE accounts SET pwhash = ? WHERE id = ?", {hash, id}))) {
            std::fprintf(stderr, "orvend-service: the account could not be stored\n");
            return 1;
        }
        return 0;
    }
    Database::Transaction transaction(ctx.db);
    int64_t disabled = 0;
    if (!ctx.db.Change("UPDATE accounts SET disabled = 1 WHERE account = ?", {account}, disabled) || disabled != 1) {
        std::fprintf(stderr, "orvend-service: no account %s\n", account.c_str());
        return 1;
    }
    if (!ctx.db.Exec("UPDATE tokens SET revoked = 1 WHERE account_id = (SELECT id FROM accounts WHERE account = ?)",
                     {account}) ||
        !transaction.Commit()) {
        std::fprintf(stderr, "orvend-service: the account could not be disabled\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 8 && args[0] == "convert") {
        // A conversion task's own process (see TaskRunner): when the service dies it is told
        // so by SIGTERM, and takes the programs it started with it.
        std::signal(SIGTERM, EndTaskGroup);
        return Converters::Run(args[1], args[2], args[3], args[4], args[5], args[6] == "1", std::atoi(args[7].c_str()));
    }
    if (AsksForHelp(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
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
