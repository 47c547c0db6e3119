// server-certificate: a new certificate for the server, of the shop's own CA.
#include <iostream>

#include "admin/shop_tls.h"
#include "cli/commands.h"

namespace orvo {

// Has the admin library reissue the server's certificate, then prints where it was written and
// which names it carries; a failure goes to standard error with exit code 1.
int CmdServerCertificate(const std::string& db, const std::vector<std::string>& serverNames,
                         const std::string& caKey) {
  if (Status s = ReissueServerCertificate(db, serverNames, caKey); !s.ok()) {
    std::cerr << "orvo-server: " << s.message() << "\n";
    return 1;
  }
  std::cout << "Wrote a new server certificate " << ShopTlsFiles::For(db).certificate << " naming";
  // Prints the list ServerCertificateNames makes from the arguments, not the arguments themselves.
  for (const std::string& name : ServerCertificateNames(serverNames)) std::cout << " " << name;
  std::cout << ".\nThe shop's CA is unchanged: enrolled tills go on trusting the server. A "
               "running server's till links take the new certificate on SIGHUP (systemctl "
               "reload orvo-server), its back office at the next start.\n";
  return 0;
}

}  // namespace orvo
