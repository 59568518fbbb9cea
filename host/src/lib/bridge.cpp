/*
 * Connects the page's hostBridge.invoke() to the host's command table. install_bridge() draws a
 * random token, writes it into the script that runs at document start, and hands a Bridge to the
 * message signal. Each call then arrives as JSON text in on_call(), is checked by
 * is_genuine_call(), runs through run_command(), and goes back as an envelope that the script
 * turns into a resolved or rejected promise.
 */
#include "bridge.h"

#include <sys/random.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app_origin.h"
#include "commands.h"
#include "gobject_ptr.h"
#include "opener.h"
#include "random_token.h"
#include "station_service.h"
#include "user_script.h"

namespace kettlebay {
namespace {

// kBridgeScript spells this name out again as messageHandlers.kettlebay, and the signal detail is
// built from it; all three must agree or calls never reach on_call().
constexpr const char* kChannel = "kettlebay";
// Where the bridge script holds the window's token; replaced before the
// script is added.
constexpr std::string_view kTokenPlaceholder = "@TOKEN@";

// The token lives only in this closure. The message channel exists in every
// frame, cross-origin ones included, and the engine does not say which frame
// sent a message: a call that does not carry the token was not made through
// this script in the app's main frame.
constexpr const char* kBridgeScript = R"((() => {
  const channel = window.webkit.messageHandlers.kettlebay;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const create = Object.create;
  const token = '@TOKEN@';
  const text = error => String(error && error.message !== undefined ? error.message : error);
  // The call travels as JSON text, so what the host sees does not depend on
  // how the engine would copy the arguments. The call object has no
  // prototype: no toJSON of the page's is ever handed the token.
  const message = (command, args) => {
    const call = create(null);
    call.token = token;
    call.command = String(command);
    call.args = args === undefined ? {} : args;
    return stringify(call);
  };
  // Resolve and reject both at the answer's arrival, so that calls settle in
  // the order the host answered them; the page only ever sees error texts.
  const invoke = (command, args) => new Promise((resolve, reject) => {
    try {
      post(message(command, args)).then(
        answer => answer.ok ? resolve(answer.value) : reject(answer.value),
        error => reject(text(error)));
    } catch (error) {
      reject(text(error));
    }
  });
  Object.defineProperty(window, 'hostBridge', { value: Object.freeze({ invoke }), enumerable: true });
})();)";

// What one view's calls need, kept alive by the signal connection. `config` is held by reference
// and must outlive it. The table joins the opener's rows and the station's with those
// command_table() adds, and is filled in the constructor body, when the station already exists.
struct Bridge {
  Bridge(WebKitWebView* view, const ShellConfig& config, std::string token,
         const std::string& kept_folder, LinkRelay* relay, OpenLink open_link, PageAlive on_alive)
      : view(view),
        config(config),
        token(std::move(token)),
        station(kept_folder, relay, std::move(on_alive)) {
    CommandRows services = opener_commands(open_link);
    for (CommandRow& row : station.commands()) services.push_back(std::move(row));
    table = command_table(config, std::move(services));
  }

  WebKitWebView* view;
  const ShellConfig& config;
  std::string token;
  StationService station;  // before the table, whose rows call into it
  CommandRows table;
};

// Checks the address of the view's main document as well as the token, so a token alone is not
// enough once the view shows something outside the app origin. The type checks come before the
// values are used, so malformed calls are refused rather than throwing.
bool is_genuine_call(const Bridge& bridge, const nlohmann::json& call) {
  const char* uri = webkit_web_view_get_uri(bridge.view);
  if (!uri || !is_app_origin_uri(uri) || !call.is_object()) return false;
  const auto token = call.find("token");
  const auto command = call.find("command");
  return token != call.end() && token->is_string() && *token == bridge.token &&
         command != call.end() && command->is_string();
}

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                 gpointer bridge_ptr) {
  auto& bridge = *static_cast<Bridge*>(bridge_ptr);
  GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr);
  // Parsing without exceptions: broken JSON gives a discarded value, and a message that is not a
  // string is read as "null". Neither is an object, so both end in the refusal below.
  const auto call = nlohmann::json::parse(text ? text.get() : "null", nullptr, false);
  if (!is_genuine_call(bridge, call)) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "call refused: not from the app's own page");
    // TRUE tells the engine that the reply has been dealt with, here as on success.
    return TRUE;
  }
  // JSON.stringify leaves out a member whose value is a function, so `args` can be missing even
  // though the script sets it; the command then gets an empty object.
  const auto args = call.find("args");
  // Commands run here, on the GUI thread, and answer before the handler
  // returns, so calls are answered one at a time in the order they came.
  const CommandAnswer answer = run_command(bridge.config, bridge.table, bridge.config.window.label,
                                           call["command"].get<std::string>(),
                                           args != call.end() ? *args : nlohmann::json::object());
  // A failed command is still sent as an ordinary value with ok false: the script rejects with
  // `value` as it stands, whereas an error reply would pass through its text() conversion.
  const nlohmann::json envelope = {{"ok", answer.ok}, {"value", answer.value}};
  // Invalid UTF-8 in an answer is replaced with U+FFFD; the default handler would throw out of
  // this signal callback.
  auto value = adopt(jsc_value_new_from_json(
      jsc_value_get_context(message),
      envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
  return TRUE;
}

}  // namespace

bool install_bridge(WebKitWebView* view, const ShellConfig& config, OpenLink open_link,
                    const std::string& kept_folder, LinkRelay* relay, PageAlive on_alive) {
  // Drawn before anything is registered, so a failure leaves the view untouched.
  std::optional<std::string> token = random_token(getrandom);
  if (!token) return false;
  // On the heap because the station's rows call into this very object's station: moving the
  // pointer later leaves the Bridge at its address.
  auto bridge = std::make_unique<Bridge>(view, config, *std::move(token), kept_folder, relay,
                                         open_link, std::move(on_alive));
  std::string script = kBridgeScript;
  // Replaces the first match only, so the placeholder must occur once in the script.
  script.replace(script.find(kTokenPlaceholder), kTokenPlaceholder.size(), bridge->token);

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel,
                                                                         nullptr);
  // Gives the bridge away, so it must not be used below this call; the script took its copy of the
  // token beforehand.
  connect_owning(content, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                 G_CALLBACK(on_call), std::move(bridge));
  add_document_start_script(view, script.c_str());
  return true;
}

}  // namespace kettlebay
