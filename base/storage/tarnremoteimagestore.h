/*
 * TarnRemoteImageStore: the defect image store on a WebDAV image server; the base URI is
 * the URL prefix of every request ("http://host:port/database/").
 *
 * Writing an image: the PNG is encoded in memory and uploaded with PUT to base +
 * relative file name; 200, 201 and 204 mean stored, any other status (202 and redirects
 * included) is a failure. Before the first image of a product the product's folder is
 * made with MKCOL ("Content-Length: 0", "Create-Parents: true"). The store remembers the
 * product whose folder it made last, so MKCOL goes out once per change of product, not
 * per image; only the last product is remembered (A, A, B, A sends MKCOL three times).
 *
 * Folder creation against a standard WebDAV server, which makes one level per MKCOL and
 * ignores "Create-Parents": 405 (the folder exists) counts as made; 409 (a parent is
 * missing) makes the month folder, and the base folder first when that is missing too,
 * and tries once more. When the folder cannot be made the failure is logged, the
 * product is forgotten (so that its next image tries MKCOL again) and the PUT is still
 * sent: the folder may exist after all.
 *
 * Failures are logged at critical level: "Failed to create a directory at %1." (no
 * response to MKCOL), "Failed to create a directory at %1. HTTP server responded with
 * status code %2.", "Failed to get a response from %1." (no response to PUT; %1 the
 * image's URL), "Failed to write image %1. HTTP server responded with status code %2.".
 * "No response" covers a refused or failed connection, the client's connect and response
 * time-outs and a transfer abandoned by the controller (see JivHttpClient).
 *
 * writeImage() answers Retry when the PUT failed for a reason that may pass (no
 * connection, a time-out, a lost connection, a 5xx status), Failed for any other
 * failure; the caller decides whether to send the image again.
 *
 * deleteFolder() sends DELETE for the folder (with a final "/", as WebDAV servers want
 * for collections); 404 counts as deleted.
 *
 * Thread safety: see TarnDefectImageStore; the HTTP client belongs to the thread that
 * uses the store.
 */
#ifndef TARNREMOTEIMAGESTORE_H
#define TARNREMOTEIMAGESTORE_H

#include "core/tarn.h"
#include "base/storage/tarndefectimagestore.h"
#include "platform/net/jivhttpclient.h"

class TarnRemoteImageStore : public TarnDefectImageStore
{
public:
    TarnRemoteImageStore(const QString& baseUri, const JivProgressController* controller);
    ~TarnRemoteImageStore() override;

    JivHttpClient& client() { return _client; }
    // The product whose folder was made last; Tarn::invalidProductId at first.
    Tarn::ProductId rememberedProduct() const { return _rememberedProduct; }

    WriteResult writeImage(const TarnImageObservation& observation) override;
    void deleteFolder(const QString& relativeFolder) override;

    // While quiet, writeImage() logs nothing: the caller logs an outage once, not every
    // attempt that it sends again.
    void setQuiet(bool quiet) override { _quiet = quiet; }

    // Makes the folder base + relativeFolder ("yyMM/yyyyMMddhhmmsszzz/"); throws
    // JivException when it cannot.
    void createRemoteDirectory(const QString& relativeFolder);

private:
    JivHttpClient::Response makeCollection(const QString& uri);
    void report(const QString& message) const;

    JivHttpClient _client;
    Tarn::ProductId _rememberedProduct = Tarn::invalidProductId;
    bool _quiet = false;
};

#endif // TARNREMOTEIMAGESTORE_H
