#include "opener.h"

#include <gio/gio.h>

#include <array>
#include <string>

#include "app_origin.h"
#include "gobject_ptr.h"
#include "user_script.h"

namespace kettlebay {
namespace {

// Hands clicks on links to other origins to the desktop through the bridge,
// before the view would follow them.
constexpr const char* kLinkScript = R"((() => {
  const invoke = window.hostBridge.invoke;
  addEventListener('click', event => {
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link) return;
    const url = new URL(link.href, location.href);
    if (url.origin === location.origin || !/^(https?|mailto|tel):$/.test(url.protocol)) return;
    event.preventDefault();
    invoke('opener.open_url', { url: url.href }).catch(() => {});
  }, true);
})();)";

// Whether `uri`'s scheme is `scheme` (lower case), in any case.
bool starts_with_scheme(std::string_view uri, std::string_view scheme) {
  // An interned lower-case string, or null when `uri` has no valid scheme.
  const char* found = g_uri_peek_scheme(std::string(uri).c_str());
  return found && scheme == found;
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer user_data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;  // responses keep the engine's default
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view target = uri ? uri : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_navigation_allowed(target)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Only a link the user followed goes to the desktop, so a script or a
  // frame cannot make the machine open things by itself.
  if (is_external_link(target) && webkit_navigation_action_is_user_gesture(action))
    reinterpret_cast<OpenLink>(user_data)(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

bool is_external_link(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
  for (std::string_view scheme : kSchemes)
    if (starts_with_scheme(uri, scheme)) return true;
  return false;
}

bool is_navigation_allowed(std::string_view uri) {
  return is_app_origin_uri(uri) || starts_with_scheme(uri, "about") ||
         starts_with_scheme(uri, "data") || starts_with_scheme(uri, "blob");
}

void open_with_default_handler(const char* uri) {
  g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
}

void install_opener(WebKitWebView* view, OpenLink open) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy),
                   reinterpret_cast<gpointer>(open));
  add_document_start_script(view, kLinkScript);
}

namespace {

std::string text_arg(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return {};
  const auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

CommandAnswer open_url(OpenLink open, const nlohmann::json& args) {
  const std::string url = text_arg(args, "url");
  // Only links the desktop opens in a browser, a mail or a phone program:
  // never a local file or a program of another scheme.
  if (!is_external_link(url)) return failure("not a web, e-mail or telephone link: " + url);
  open(url.c_str());
  return {true, nullptr};
}

// The board shows no files: the page never asks for this. It stays in the
// bridge's command set for a script run in the developer tools (a station's
// installer showing where the kept lists are), and the bridge's tests hold
// its path rules.
CommandAnswer reveal_file(OpenLink open, const nlohmann::json& args) {
  const std::string path = text_arg(args, "path");
  if (path.empty() || path[0] != '/') return failure("not an absolute path: " + path);
  auto file = adopt(g_file_new_for_path(path.c_str()));
  auto folder = adopt(g_file_get_parent(file.get()));
  if (!folder) return failure("no folder holds " + path);
  // The folder opens in the file manager, whatever the file itself is.
  GCharPtr uri(g_file_get_uri(folder.get()));
  open(uri.get());
  return {true, nullptr};
}

}  // namespace

CommandRows opener_commands(OpenLink open) {
  return {
      {"opener.open_url", "opener:default",
       [open](const nlohmann::json& args) { return open_url(open, args); }},
      {"opener.reveal_file", "opener:default",
       [open](const nlohmann::json& args) { return reveal_file(open, args); }},
  };
}

}  // namespace kettlebay
