#include "platform/https_get.h"

HttpsClient::HttpsClient(QList<QSslCertificate> extra_ca) : extra_ca_(std::move(extra_ca)) {}

HttpsReply HttpsClient::get(const QUrl &, int, qint64, int) const
{
    return {};
}
