/*
 * Builds a throwaway set of certificates by running the openssl command in a temporary directory:
 * a CA, a server certificate signed by it, and a self-signed certificate made from the server
 * config. Maker writes the two config files, runs each openssl step in that directory and keeps
 * the failing step's message in error. The steps are chained with &&, so the first failure stops
 * the rest. The PEM files are read into memory before the QTemporaryDir goes out of scope and
 * removes them.
 */
#include "test_pki.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Own configuration files, so the result does not depend on the system's openssl.cnf.
constexpr char ca_config[] = R"([req]
distinguished_name = dn
prompt = no
x509_extensions = ext
[dn]
CN = Lumaroo Test CA
[ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
)";

constexpr char server_config[] = R"([req]
distinguished_name = dn
prompt = no
x509_extensions = ext
[dn]
CN = 127.0.0.1
[ext]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
)";

class Maker {
public:
    explicit Maker(const QString &dir) : dir_(dir) {}

    bool write(const QString &name, const QByteArray &text)
    {
        QFile f(dir_.filePath(name));
        // A short write fails just as a failed open does.
        if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size())
            return true;
        error = QStringLiteral("cannot write %1").arg(f.fileName());
        return false;
    }

    bool openssl(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        // Merged channels put openssl's error text into readAll, so the failure message carries
        // it.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForStarted(10000)) {
            error = QStringLiteral("cannot run openssl: %1").arg(p.errorString());
            return false;
        }
        // A timeout, a crash or a non-zero exit all count as failure; openssl gets 10 s to start
        // and 30 s to finish.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error = QStringLiteral("openssl %1 failed: %2")
                        .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        return true;
    }

    bool new_key(const QString &name)
    {
        return openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", name});
    }

    QByteArray read(const QString &name)
    {
        QFile f(dir_.filePath(name));
        // An unreadable file gives an empty array; the constructor then catches it when the parsed
        // certificate or key comes out null.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString error;

private:
    QDir dir_;
};

}  // namespace

TestPki::TestPki()
{
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return;
    }
    Maker m(tmp.path());
    // Order matters here: ca.key and ca.pem must exist before server.csr is signed with -CA and
    // -CAkey. Serial 2 is fixed, and each certificate lasts 2 days.
    const bool made =
        m.write("ca.cnf", ca_config) && m.write("server.cnf", server_config) && m.new_key("ca.key") &&
        m.openssl({"req", "-x509", "-new", "-config", "ca.cnf", "-key", "ca.key", "-days", "2", "-out",
                   "ca.pem"}) &&
        m.new_key("server.key") &&
        m.openssl({"req", "-new", "-config", "server.cnf", "-key", "server.key", "-out", "server.csr"}) &&
        m.openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial",
                   "2", "-days", "2", "-extfile", "server.cnf", "-extensions", "ext", "-out",
                   "server.pem"}) &&
        m.new_key("untrusted.key") &&
        m.openssl({"req", "-x509", "-new", "-config", "server.cnf", "-key", "untrusted.key", "-days", "2",
                   "-out", "untrusted.pem"});
    if (!made) {
        error_ = m.error;
        return;
    }
    ca_ = QSslCertificate(m.read("ca.pem"));
    server_cert_ = QSslCertificate(m.read("server.pem"));
    server_key_ = QSslKey(m.read("server.key"), QSsl::Ec);
    untrusted_cert_ = QSslCertificate(m.read("untrusted.pem"));
    untrusted_key_ = QSslKey(m.read("untrusted.key"), QSsl::Ec);
    if (ca_.isNull() || server_cert_.isNull() || server_key_.isNull() || untrusted_cert_.isNull() ||
        untrusted_key_.isNull())
        error_ = QStringLiteral("openssl output could not be loaded");
}
