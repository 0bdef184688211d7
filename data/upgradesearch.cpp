#include "data/upgradesearch.h"

#include "data/schema.h"

namespace upgrade {

std::vector<Group> stockSearchGroups() {
    const QString script = schema::posScript();
    QString trigger = definition(script, QStringLiteral("TRIGGER"), QStringLiteral("STOCKSEENTRIGGER"));
    trigger.replace(0, int(QStringLiteral("CREATE TRIGGER").size()),
                    QStringLiteral("CREATE OR ALTER TRIGGER"));
    // The table and its index first, then the trigger on STOCK that fills
    // it. Items that have not changed since need no row: a till reads every
    // item when it first searches.
    return {{Target::Pos,
             {definition(script, QStringLiteral("TABLE"), QStringLiteral("STOCKSEEN")),
              QStringLiteral("CREATE ASCENDING INDEX STOCKSEENINDEX1 ON STOCKSEEN (TX)")}},
            {Target::Pos, {trigger}}};
}

}  // namespace upgrade
