// Signing in to the back office over HTTPS as a browser does: the sign-in page gives a cookie
// and a CSRF token, the form goes back with both.
#pragma once

#include <httplib.h>

#include <regex>
#include <string>

namespace orvo::testing {

// The page's CSRF token, empty when it has none.
inline std::string CsrfOf(const std::string& page) {
  static const std::regex csrf(R"re(name="csrf" value="([^"]*)")re");
  std::smatch m;
  return std::regex_search(page, m, csrf) ? m[1].str() : std::string();
}

// The session cookie ("name=value") of `user` signed in on `client`; empty when refused.
inline std::string SignInSession(httplib::ClientImpl& client, const std::string& user,
                                 const std::string& password) {
  auto page = client.Get("/signin");
  if (!page) return {};
  httplib::Params form{{"csrf", CsrfOf(page->body)}, {"user", user}, {"password", password}};
  const std::string first = page->get_header_value("Set-Cookie");
  auto res = client.Post("/signin", {{"Cookie", first.substr(0, first.find(';'))}}, form);
  if (!res || res->status != 303) return {};
  const std::string cookie = res->get_header_value("Set-Cookie");
  return cookie.substr(0, cookie.find(';'));
}

}  // namespace orvo::testing
