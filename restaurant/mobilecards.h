#pragma once
// The mobile cards: one card per waiting mobile order, in the printed
// colour when the order asks to be printed.

#include "restaurant/p_mytoush.h"

namespace restaurant {

// Card colours of the mobile cards (Windows colour values).
namespace mobilecolour {
inline constexpr int kPrint = 10790143;  // DOPRN "True"
inline constexpr int kPlain = 13828036;
}  // namespace mobilecolour

class MobileCardModel : public TableCardModel {
public:
    MobileCardModel(Dataset& orders, QObject* parent);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Dataset& orders_;
};

// The waiting orders' query with its elapsed time ("mytime"), on `now`.
void setUpMobileCards(Dataset& query2, Tposmodule& m, std::function<QDateTime()> now);

}  // namespace restaurant
