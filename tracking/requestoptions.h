#pragma once

#include <QUrlQuery>

namespace gitlab {

/*!
 * The filters of one paged listing. Option records are plain values: the client copies them by
 * their concrete type to ask for the following pages.
 */
class RequestOptions
{
public:
    RequestOptions() = default;
    RequestOptions(const RequestOptions &) = default;
    RequestOptions &operator=(const RequestOptions &) = default;
    virtual ~RequestOptions();

    // The listing's query items, in wire order.
    virtual QUrlQuery urlQuery() const = 0;

    // Below 1 asks for the first page.
    int page = 1;
    int projectID = -1;

protected:
    int pageToSend() const;
};

} // namespace gitlab
