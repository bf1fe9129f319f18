// Who a request comes from, for the online count.
#pragma once

#include <string>
#include <vector>

namespace varnock::service {

// An IPv4 or IPv6 address in its one canonical text form, or empty when text is not an
// address. Surrounding spaces are ignored.
[[nodiscard]] std::string canonicalAddress(const std::string& text);

// The client of a request: the peer address, unless the peer is one of the trusted proxies.
// From a trusted proxy, X-Forwarded-For is read from its right end, past the trusted proxies
// that appended to it, to the first address no trusted proxy owns; without a usable
// X-Forwarded-For, X-Real-IP; without either, the peer. Addresses are canonical
// (trustedProxies too). forwardedFor holds every X-Forwarded-For line of the request, in order.
[[nodiscard]] std::string clientAddress(const std::string& peer,
                                        const std::vector<std::string>& forwardedFor,
                                        const std::string& realIp,
                                        const std::vector<std::string>& trustedProxies);

}  // namespace varnock::service
