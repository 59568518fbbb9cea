/*
 * Registers the source as a WebKit user script with the view's own content manager; both URL lists
 * are null, so no page is left out by its address.
 */
#include "user_script.h"

#include "gobject_ptr.h"

namespace kettlebay {

void add_document_start_script(WebKitWebView* view, const char* source) {
  // The content manager takes its own reference.
  UserScriptPtr script(webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                              nullptr));
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view),
                                         script.get());
}

}  // namespace kettlebay
