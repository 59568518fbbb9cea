#include "app_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "app_origin.h"
#include "gobject_ptr.h"

namespace kettlebay {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* table = static_cast<const EmbeddedFileTable*>(user_data);
  AssetResponse answer = resolve_app_request(webkit_uri_scheme_request_get_uri(request), *table);

  // The stream takes over the body without a copy; it is freed with the stream.
  auto* body = new std::string(std::move(answer.body));
  const gssize length = static_cast<gssize>(body->size());
  GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer b) { delete static_cast<std::string*>(b); }, body));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());

  // Content-Type goes into the header map too: with the response's content
  // type alone, scripts on the page read a null Content-Type.
  SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  soup_message_headers_append(headers.get(), "Content-Type", answer.content_type.c_str());
  soup_message_headers_append(headers.get(), "Access-Control-Allow-Origin",
                              std::string(kAppOrigin).c_str());
  // set_http_headers takes over the reference.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const EmbeddedFileTable& table) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request,
                                         const_cast<EmbeddedFileTable*>(&table), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace kettlebay
