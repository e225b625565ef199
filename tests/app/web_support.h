#pragma once
// Shared pieces of the web view's tests: the event loop run until something happened, and plain
// HTTP requests answered while it runs.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <functional>

namespace qmv::test {

// Lets Qt's event loop run until `done` or `ms` have passed.
inline bool runUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

struct HttpAnswer {
  int status = 0;  // 0: no answer
  QByteArray body;
  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  QHash<QByteArray, QByteArray> headers;  // by lower-case name
};

// A GET (or, with `post`, a POST) of `url` with the extra `headers`, answered within five seconds.
inline HttpAnswer http(const QUrl& url, bool post = false,
                       const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
  static QNetworkAccessManager* manager = new QNetworkAccessManager;
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  QNetworkReply* reply = post ? manager->post(request, QByteArray()) : manager->get(request);
  runUntil([&] { return reply->isFinished(); }, 5000);
  HttpAnswer a;
  a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  a.body = reply->readAll();
  for (const auto& [name, value] : reply->rawHeaderPairs()) a.headers.insert(name.toLower(), value);
  reply->deleteLater();
  return a;
}

}  // namespace qmv::test
